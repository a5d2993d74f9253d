// The real console: the user's terminal on standard input and output, or
// pipes and files when they are not terminals.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"
#include "console/signals.h"

class Sound;

class Terminal : public Console {
 public:
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Clear() override;
  void GotoXY(int col, int row) override;
  void Write(std::string_view text) override;
  void NewLine() override;
  std::string ReadLine() override;
  char ReadKey() override;
  void Tone(unsigned hz, unsigned ms) override;
  void Sleep(unsigned ms) override;
  void ReportError(std::string_view text) override;
  DateTime Now() override;

  void Flush();
  // With VORLAN_SOUND=wav:PATH, creates the file now, so that a run without
  // a note leaves one too; a run that only prints (--help) touches none.
  void OpenSoundFile();

 private:
  int NextByte(bool wait);  // -1 at the end of input
  std::string NextLine();

  bool in_tty_, out_tty_;
  std::string out_;
  int column_ = 1;
  std::string in_;
  std::size_t in_at_ = 0;
  std::size_t prompt_from_ = 0;  // where the text of the current line starts in out_
  void OpenSound();
  std::string sound_choice_;      // VORLAN_SOUND
  std::unique_ptr<Sound> sound_;  // opened at the first note
};

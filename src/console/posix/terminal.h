// The real console: the user's terminal on standard input and output, or
// pipes and files when they are not terminals.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/run_end.h"
#include "console/screen_model.h"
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

  // A read of standard input that failed (not its end): the run-time error
  // to report once the run has saved as at the end of input.
  const std::optional<RunEnd>& InputFailure() const { return input_failure_; }

 private:
  int NextByte(bool wait);  // -1 at the end of input
  std::string NextLine();
  void Echoed(std::string_view line);
  void PromptStarts();
  void ShowTypedAhead();
  // Waits ms real milliseconds; on a terminal a key ends the wait early
  // (false) and stays unread.
  bool Hold(double ms);
  bool InputWaiting();
  void Repaint();
  void WriteOut(std::string_view data);

  bool in_tty_, out_tty_;
  bool codes_;  // cursor codes understood: a terminal that is not "dumb"
  bool keys_;   // single keys can be read: standard input is a terminal
  std::string out_;
  int column_ = 1;
  std::string in_;
  std::size_t in_at_ = 0;
  std::size_t prompt_from_ = 0;  // where the text of the current line starts in out_
  ScreenModel screen_;           // kept only when codes_
  int prompt_col_ = 1, prompt_row_ = 1;
  bool editing_ = false;           // the line editor holds the prompt's line
  bool window_told_ = false;       // a window too small at start has had its note
  unsigned signals_at_write_ = 0;  // SignalsSoFar before the last write that went through
  std::optional<RunEnd> input_failure_;
  const char* reading_ = "ReadLine";
  void OpenSound();
  std::string sound_choice_;      // VORLAN_SOUND
  std::unique_ptr<Sound> sound_;  // opened at the first note
};

/*
 * Plays a written walkthrough through the real game in memory and judges the result. The game
 * drives the script: each read of the console calls Walker::Next, which first checks the output
 * since the read before and then supplies the next input. Step 0 has no input and stands for the
 * output before the first read. PlayWalk makes one such run; JudgeWalk also compares its
 * transcript with an expected one and, where they differ, plays again to fetch the screen of that
 * step.
 */
#include "walk/play_walk.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/script_console.h"
#include "play/state.h"
#include "shell/driver.h"
#include "shell/title_line.h"
#include "world/names.h"

namespace {

constexpr std::size_t kStartName = 8;

std::vector<std::string> ScreenRows(const ScreenModel& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= ScreenModel::kRows; ++r) rows.push_back(Cp437ToUtf8(screen.Row(r)));
  return rows;
}

// The output as transcript lines: each line end starts a new line, and the
// text always ends with one, so that the next "> " line stands alone.
void AppendTranscript(std::string& out, std::string_view output) {
  // A tail without a line end is taken whole and given one: "ab\ncd" adds two full lines.
  while (!output.empty()) {
    std::size_t end = output.find('\n');
    AppendUtf8(out, output.substr(0, end));
    out += '\n';
    output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
  }
}

class Walker {
 public:
  // The walk and the options are kept by reference and must outlive the Walker. The callback holds
  // this, so the object must not be copied or moved.
  Walker(const MemoryDisk& world, const Walkthrough& walk, const WalkOptions& options)
      : disk_(world), walk_(walk), options_(options), con_(*ParseNow(kWalkClock)), s_(con_, disk_) {
    // Console and settings get the same fixed clock, so that the title line is the same in each
    // run and transcripts can be compared.
    s_.settings.FixedNow = ParseNow(kWalkClock);
    con_.next = [this](ScriptConsole::Read) { return Next(); };
  }

  WalkRun Play() {
    if (walk_.start && !StartRoomThere()) {
      Fail(0, walk_.start_line, "", 0, "the world has no room " + Cp437ToUtf8(*walk_.start));
      return std::move(run_);
    }
    // The run starts there as vorlan /P does, which takes eight characters.
    if (walk_.start && walk_.start->size() > kStartName) {
      Fail(0, walk_.start_line, "", 0,
           "vorlan starts only in a room whose name has at most 8 characters (as /P takes it)");
      return std::move(run_);
    }
    std::vector<std::string> params;
    if (walk_.start) params = {"/P", *walk_.start};
    int code = RunVorlan(s_, params);
    run_.exit_code = code;
    // Next has already recorded these two endings, and the last step's checks have run; only a
    // game that ended by itself goes on below.
    if (run_.failure || out_of_input_) return std::move(run_);
    // Must be set before EndStep, because an exit code check fails while the run has not ended.
    run_.ended = true;
    // No read followed the last input, so its step is still unchecked. If it passes, steps left
    // over are a failure: ending in step 2 of a walk with steps 0 to 4 reports step 3.
    if (EndStep()) {
      std::size_t next = static_cast<std::size_t>(step_) + 1;
      if (next < walk_.steps.size())
        Fail(step_ + 1, walk_.steps[next].line, walk_.steps[next].written, 0,
             "the run ended (exit code " + std::to_string(code) + ") before this input");
    }
    return std::move(run_);
  }

 private:
  bool StartRoomThere() {
    std::optional<std::string> name = s_.world.names.Find(disk_, *walk_.start);
    return name && disk_.IsFile(*name);
  }

  // The read after a step: its checks, then the next input, if any.
  std::optional<std::string> Next() {
    // Once the walk is over, later reads get no input and run no checks again, which keeps the
    // first failure.
    if (run_.failure || out_of_input_ || !EndStep()) return std::nullopt;
    // The last step has passed and the game wants more. That is no failure: a walkthrough may stop
    // in the middle of a game.
    if (static_cast<std::size_t>(step_) + 1 == walk_.steps.size()) {
      out_of_input_ = true;
      return std::nullopt;
    }
    ++step_;
    const WalkStep& step = walk_.steps[static_cast<std::size_t>(step_)];
    if (options_.transcript) {
      // Notes the transcript line at which this step begins, which is its "> " line; that line is
      // then counted too.
      run_.step_lines.push_back(lines_);
      run_.transcript += step.written.empty() ? ">" : "> " + step.written;
      run_.transcript += '\n';
      ++lines_;
    }
    return step.input;
  }

  // Checks the step that ends now; false when one fails.
  bool EndStep() {
    const WalkStep& step = walk_.steps[static_cast<std::size_t>(step_)];
    if (options_.transcript) {
      // Step 0 has no input line, so its start is noted here and not in Next.
      if (step_ == 0) run_.step_lines.push_back(0);
      std::size_t before = run_.transcript.size();
      AppendTranscript(run_.transcript, con_.output);
      lines_ += static_cast<std::size_t>(
          std::count(run_.transcript.begin() + static_cast<std::ptrdiff_t>(before),
                     run_.transcript.end(), '\n'));
    }
    // Taken before the checks, so that a step that fails them still yields its screen.
    if (step_ == options_.screen_at_step) run_.screen = ScreenRows(con_.screen());
    for (const WalkCheck& check : step.checks) {
      std::string why = Failed(check);
      if (!why.empty()) {
        // The check's place is its distance from the first one plus 1, since Fail reads 0 as "no
        // check".
        Fail(step_, step.line, step.written, &check - step.checks.data() + 1, why);
        return false;
      }
    }
    // Cleared after each step, so that the next step's checks see its own output only.
    con_.output.clear();
    return true;
  }

  std::string Failed(const WalkCheck& check) const {
    switch (check.kind) {
      case WalkCheck::Kind::kContains:
        return con_.output.find(check.text) == std::string::npos ? "not in the output" : "";
      case WalkCheck::Kind::kLacks:
        return con_.output.find(check.text) != std::string::npos ? "in the output" : "";
      case WalkCheck::Kind::kRoom:
        if (NameKey(s_.world.Position) == NameKey(check.text)) return "";
        return "the player stands in " + Cp437ToUtf8(s_.world.Position.view());
      case WalkCheck::Kind::kExitCode:
        if (!run_.ended) return "the run has not ended: it asks for more input";
        if (run_.exit_code == check.code) return "";
        return "the run ended with exit code " + std::to_string(run_.exit_code);
    }
    return "";
  }

  // check: the failed check's place among the step's checks, from 1; 0 for none.
  void Fail(int step, int line, const std::string& input, std::ptrdiff_t check,
            const std::string& why) {
    WalkFailure f;
    f.step = step;
    f.line = line;
    f.input = input;
    if (check > 0) {
      const WalkCheck& c =
          walk_.steps[static_cast<std::size_t>(step)].checks[static_cast<std::size_t>(check - 1)];
      f.check = c.written;
      f.check_line = c.line;
    }
    f.why = why;
    f.screen = ScreenRows(con_.screen());
    run_.failure = std::move(f);
  }

  // Disk and console must stay declared before the state, which is built on them.
  MemoryDisk disk_;
  const Walkthrough& walk_;
  const WalkOptions& options_;
  ScriptConsole con_;
  State s_;
  WalkRun run_;
  int step_ = 0;
  bool out_of_input_ = false;  // the walkthrough's inputs ran out, and the run ended on that
  std::size_t lines_ = 0;
};

}  // namespace

WalkRun PlayWalk(const MemoryDisk& world, const Walkthrough& walk, const WalkOptions& options) {
  return Walker(world, walk, options).Play();
}

// The lines are views into the text, which must outlive them. A last line end adds no empty line:
// "a\n" and "a" both give one line.
std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

WalkVerdict JudgeWalk(const MemoryDisk& world, const Walkthrough& walk,
                      const std::optional<std::string>& expected) {
  WalkVerdict v;
  WalkOptions play;
  play.transcript = true;
  v.run = PlayWalk(world, walk, play);
  if (v.run.failure) return v;
  v.passed = true;
  if (!expected) return v;
  auto want = TextLines(*expected), got = TextLines(v.run.transcript);
  std::size_t n = std::min(want.size(), got.size()), at = 0;
  while (at < n && want[at] == got[at]) ++at;
  // When one text is the beginning of the other, the difference lies at the first extra line: 10
  // lines wanted and 12 played differ at index 10.
  if (at == n && want.size() == got.size()) return v;
  v.passed = false;
  v.differs_at = at;
  for (std::size_t k = 0; k < v.run.step_lines.size(); ++k)
    if (v.run.step_lines[k] <= at) v.differs_step = static_cast<int>(k);
  WalkOptions again;
  // A run keeps the screen of a step only if it is told the step beforehand, and this one is known
  // only now, hence the second run.
  again.screen_at_step = v.differs_step;
  v.screen = PlayWalk(world, walk, again).screen;
  return v;
}

/*
 * Runs the whole command and turns whatever happens into a message and an exit code. RunMap wraps
 * MapOrCheck, which parses the arguments, answers help and version, tests the folder, opens the
 * picture's file and only then reads the world. The resulting WorldMap goes to Check for a report,
 * to Picture for a drawing, or straight to out as JSON or DOT. Results go to out and complaints to
 * err, so a redirected map holds no error text.
 */
#include "map/map_cli.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>

#include "console/posix/folder.h"
#include "console/posix/posix_disk.h"
#include "console/text.h"
#include "map/check.h"
#include "map/dot.h"
#include "map/map_args.h"
#include "map/map_json.h"
#include "map/render.h"
#include "map/world_map.h"
#include "vorlan_version.h"

namespace {

// Declared ahead because RunMap calls it and stands before its definition.
int MapOrCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::string& dot_program);

}  // namespace

// The first line must stay a complete usage line of its own: UsageError cuts the text at the first
// line break and shows just that part.
std::string MapUsage() {
  return "Usage: vorlan-map [--check [--strict] | --svg FILE] [--format=FORMAT] [DIR]\n"
         "Shows the Vorlan world in DIR (default: the current folder) as a map, starting\n"
         "from the room of Vorlan.cfg and the rooms the program names itself, along every\n"
         "exit and every link that TAKE, LOOK, READ and UNR follow.\n"
         "\n"
         "  (no option)    write the map as a Graphviz DOT graph to standard output\n"
         "  --svg FILE     draw the map into FILE through Graphviz's dot program, as\n"
         "                 FILE's extension says (.svg, .png or .pdf); also -o FILE\n"
         "  --format=json  the whole map (rooms, places on the grid, links) as JSON\n"
         "  --format=svg, --format=png, --format=pdf\n"
         "                 the picture's format whatever FILE's name (without --svg: to\n"
         "                 standard output)\n"
         "  --check        list what is wrong with the world instead, one finding a line,\n"
         "                 grouped and sorted, each a problem (a player can be stuck), a\n"
         "                 warning (the game copes) or a note (it plays as meant)\n"
         "  --strict       with --check: warnings fail the check too, as problems do\n"
         "  --format=json  with --check: the findings as one JSON object\n"
         "  -h, --help     show this help and stop\n"
         "  --version      show the version and stop\n"
         "\n"
         "The world folder is only read, never written, and FILE is never a link.\n"
         "Exit codes: 0 no problem found or the map was written, 1 --check found a problem\n"
         "(with --strict also a warning), 2 a usage error, a folder that cannot be read or\n"
         "too little memory to start, 3 the map could not be written, 203 memory ran out\n"
         "(as vorlan's Runtime error 203).\n";
}

int RunMap(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& dot_program) {
  // Exceptions become exit codes here, so the functions below let them pass. Other types than
  // these two go on to the caller.
  try {
    return MapOrCheck(args, out, err, dot_program);
  } catch (const std::bad_alloc&) {
    // As the game ends at memory exhaustion; the unwinding has given the
    // memory back, enough for the message.
    err << "vorlan-map: not enough memory for this world: Runtime error " << kMapNoMemory << "\n";
    return kMapNoMemory;
  } catch (const std::system_error& e) {
    // The error code's message is the system's text alone, without the context that what() may
    // add.
    err << "vorlan-map: the system refused: " << e.code().message() << "\n";
    return kMapNotWritten;
  }
}

namespace {

// What was written to out is all there, or said not to be.
int Flushed(std::ostream& out, std::ostream& err, const char* what) {
  // Buffered text may fail only when it is pushed out, so flush before testing. A failed stream
  // stays failed, so this one test also covers the earlier writes.
  out.flush();
  if (out) return kMapClean;
  err << "vorlan-map: the " << what << " could not be written\n";
  return kMapNotWritten;
}

int UsageError(const std::string& wrong, std::ostream& err) {
  // As vorlan words it: the message, the usage line, where to read more.
  std::string usage = MapUsage();
  // The text can quote an argument as typed, so it goes through VisibleEscapes before it is shown.
  // The + 1 keeps the line break.
  err << "vorlan-map: " << VisibleEscapes(wrong) << "\n"
      << usage.substr(0, usage.find('\n') + 1) << "Try 'vorlan-map --help' for more information.\n";
  return kMapUsage;
}

// CheckWorld hands over findings one at a time; the writer prints and counts them, so the exit
// code comes from the same counts as the report.
int Check(const WorldMap& map, const MapOptions& options, std::ostream& out, std::ostream& err) {
  ReportWriter writer(out, options.json);
  CheckWorld(map, {.strict = options.strict}, [&](const Finding& f) { writer.Add(f); });
  writer.SavedStart(map.start);
  writer.End();
  // A report that did not get out takes precedence over the verdict: kMapNotWritten is returned
  // even when there are problems.
  if (int written = Flushed(out, err, "report"); written != kMapClean) return written;
  // Only what leaves a player stuck fails a check; under --strict also
  // what the game copes with.
  const FindingCounts& counts = writer.counts();
  // With no problems and 9 warnings this gives 0, or 1 under --strict. Notes are not looked at.
  return counts.problems > 0 || (options.strict && counts.warnings > 0) ? kMapFindings : kMapClean;
}

// The picture through Graphviz, into file or, without one, to out.
int Picture(const WorldMap& map, const MapOptions& options, std::optional<MapFile>& file,
            std::ostream& out, std::ostream& err, const std::string& dot_program) {
  // The picture is held in memory until Graphviz is done, so a failed drawing sends no half
  // picture to out or to the file. The caller must have set options.svg, which is dereferenced
  // below.
  std::string picture;
  Rendered rendered = RenderDot(MapDot(map), options.picture_format, picture, dot_program);
  const std::string shown = VisibleEscapes(*options.svg);
  switch (rendered.result) {
    case RenderResult::kDone:
      if (!file) {
        out << picture;
        return Flushed(out, err, "map");
      }
      // Write gives 0 or an errno value, which strerror puts into words.
      if (int e = file->Write(picture); e != 0) {
        err << "vorlan-map: " << shown << " was not written: " << std::strerror(e) << "\n";
        return kMapNotWritten;
      }
      // This line shares out with the picture only in name: a picture for standard output has
      // already returned above, so the two never mix.
      out << "vorlan-map: wrote " << shown << "\n";
      return kMapClean;
    case RenderResult::kNoProgram:
      err << "vorlan-map: Graphviz is not installed (no " << dot_program << " program found), so "
          << shown
          << " was not written.\nInstall Graphviz, or run vorlan-map without --svg to get the "
             "DOT text.\n";
      return kMapNotWritten;
    case RenderResult::kFailed:
      break;
  }
  err << "vorlan-map: " << shown << " was not written: " << rendered.why << "\n";
  return kMapNotWritten;
}

int MapOrCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::string& dot_program) {
  MapOptions options;
  if (std::string wrong = ParseMapArgs(args, options); !wrong.empty())
    return UsageError(wrong, err);
  // Bad arguments were refused first, but the folder has not been looked at yet, so help works
  // with a folder that does not exist. With both options, help wins.
  if (options.help || options.version) {
    out << (options.help ? MapUsage() : std::string("vorlan-map " VORLAN_VERSION "\n"));
    out.flush();
    return out ? kMapClean : kMapNotWritten;
  }
  if (std::string why = CannotListFolder(options.dir); !why.empty()) {
    err << "vorlan-map: cannot read the folder " << VisibleEscapes(options.dir) << ": " << why
        << "\n";
    return kMapUsage;
  }
  // Opened, or refused, before the world is read: a link or a name in the
  // world is never written through.
  std::optional<MapFile> file;
  // For "-" file stays empty, which is how Picture knows to write to out.
  if (options.svg && *options.svg != "-") {
    file.emplace(*options.svg, options.dir);
    if (!file->refused().empty()) {
      err << "vorlan-map: " << VisibleEscapes(*options.svg)
          << " was not written: " << VisibleEscapes(file->refused())
          << "; write it somewhere else\n";
      return kMapUsage;
    }
  }
  PosixDisk disk(options.dir);
  disk.HoldFolderForReads();
  WorldMap map = ReadWorldMap(disk);
  // --check comes before JSON because both may be set, and then json only picks the report's form.
  // Combined has already refused --svg together with either.
  if (options.check) return Check(map, options, out, err);
  if (options.svg) return Picture(map, options, file, out, err, dot_program);
  if (options.json)
    out << MapJson(map);
  else
    WriteDot(map, out);
  return Flushed(out, err, "map");
}

}  // namespace

#include "map/map_cli.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "console/posix_disk.h"
#include "console/text.h"
#include "map/check.h"
#include "map/dot.h"
#include "map/render.h"
#include "map/world_map.h"
#include "vorlan_version.h"

namespace {

struct Options {
  bool help = false;
  bool version = false;
  bool check = false;
  bool strict = false;
  bool json = false;
  std::optional<std::string> svg;
  std::string dir = ".";
};

// Empty when the arguments are fine, else what is wrong with them.
std::string ParseArgs(const std::vector<std::string>& args, Options& options) {
  bool dir_given = false, options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && (arg == "--help" || arg == "-h")) {
      options.help = true;
    } else if (!options_end && arg == "--version") {
      options.version = true;
    } else if (!options_end && arg == "--check") {
      options.check = true;
    } else if (!options_end && arg == "--strict") {
      options.strict = true;
    } else if (!options_end && (arg == "--format=json" || arg == "--format=text")) {
      options.json = arg == "--format=json";
    } else if (!options_end && arg.rfind("--format", 0) == 0) {
      return "--format takes json or text, as in --format=json";
    } else if (!options_end && arg == "--svg") {
      if (i + 1 == args.size()) return "--svg needs the name of the file to write";
      options.svg = args[++i];
    } else if (!options_end && arg.rfind("--svg=", 0) == 0) {
      options.svg = arg.substr(6);
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + arg;
    } else if (dir_given) {
      return "only one folder can be mapped, not " + options.dir + " and " + arg;
    } else {
      options.dir = arg;
      dir_given = true;
    }
  }
  if (options.svg && options.svg->empty()) return "--svg needs the name of the file to write";
  if (options.svg && options.check) return "--check and --svg cannot be used together";
  if (options.strict && !options.check) return "--strict goes with --check";
  if (options.json && !options.check) return "--format=json goes with --check";
  return {};
}

// The folder of the file the SVG goes to is the world folder itself.
bool InsideWorld(const std::string& file, const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code e1, e2;
  fs::path parent = fs::absolute(fs::path(file), e1).parent_path();
  return fs::equivalent(parent, fs::path(dir), e2) && !e1 && !e2;
}

}  // namespace

std::string MapUsage() {
  return "Usage: vorlan-map [--check [--strict] [--format=json] | --svg FILE] [DIR]\n"
         "Shows the Vorlan world in DIR (default: the current folder) as a map, starting\n"
         "from the room of Vorlan.cfg and the rooms the program names itself, along every\n"
         "exit and every link that TAKE, LOOK, READ and UNR follow.\n"
         "\n"
         "  (no option)    write the map as a Graphviz DOT graph to standard output\n"
         "  --svg FILE     render the map into FILE through Graphviz's dot program\n"
         "  --check        list what is wrong with the world instead, one finding a line,\n"
         "                 grouped and sorted\n"
         "  --strict       with --check: also the notes (what works but may surprise)\n"
         "  --format=json  with --check: the findings as one JSON object\n"
         "  -h, --help     show this help and stop\n"
         "  --version      show the version and stop\n"
         "\n"
         "The world folder is only read, never written.\n"
         "Exit codes: 0 no findings or the map was written, 1 --check found something,\n"
         "2 a usage error or a folder that cannot be read, 3 the map could not be written.\n";
}

int RunMap(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& dot_program) {
  Options options;
  if (std::string wrong = ParseArgs(args, options); !wrong.empty()) {
    // As vorlan words it: the message, the usage line, where to read more.
    std::string usage = MapUsage();
    err << "vorlan-map: " << VisibleEscapes(wrong) << "\n"
        << usage.substr(0, usage.find('\n') + 1)
        << "Try 'vorlan-map --help' for more information.\n";
    return kMapUsage;
  }
  if (options.help || options.version) {
    out << (options.help ? MapUsage() : std::string("vorlan-map " VORLAN_VERSION "\n"));
    out.flush();
    return out ? kMapClean : kMapNotWritten;
  }
  // The disk's listing says nothing when the folder cannot be read.
  if (DIR* d = ::opendir(options.dir.c_str())) {
    ::closedir(d);
  } else {
    err << "vorlan-map: cannot read the folder " << VisibleEscapes(options.dir) << ": "
        << std::strerror(errno) << "\n";
    return kMapUsage;
  }
  if (options.svg && InsideWorld(*options.svg, options.dir)) {
    err << "vorlan-map: " << *options.svg << " would be written into the world folder "
        << VisibleEscapes(options.dir) << "; write it somewhere else\n";
    return kMapUsage;
  }

  PosixDisk disk(options.dir);
  disk.HoldFolderForReads();
  WorldMap map = ReadWorldMap(disk);

  if (options.check) {
    ReportWriter writer(out, options.json);
    CheckWorld(map, {.strict = options.strict}, [&](const Finding& f) { writer.Add(f); });
    writer.End();
    out.flush();
    if (!out) {
      err << "vorlan-map: the report could not be written\n";
      return kMapNotWritten;
    }
    return writer.count() == 0 ? kMapClean : kMapFindings;
  }

  if (!options.svg) {
    WriteDot(map, out);
    out.flush();
    if (!out) {
      err << "vorlan-map: the map could not be written\n";
      return kMapNotWritten;
    }
    return kMapClean;
  }
  Rendered rendered = RenderDot(MapDot(map), "svg", *options.svg, dot_program);
  switch (rendered.result) {
    case RenderResult::kDone:
      out << "vorlan-map: wrote " << *options.svg << "\n";
      return kMapClean;
    case RenderResult::kNoProgram:
      err << "vorlan-map: Graphviz is not installed (no " << dot_program << " program found), so "
          << *options.svg
          << " was not written.\nInstall Graphviz, or run vorlan-map without --svg to get the "
             "DOT text.\n";
      return kMapNotWritten;
    case RenderResult::kFailed:
      break;
  }
  err << "vorlan-map: " << *options.svg << " was not written: " << rendered.why << "\n";
  return kMapNotWritten;
}

#include "map/map_cli.h"

#include <dirent.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "console/posix_disk.h"
#include "console/text.h"
#include "map/check.h"
#include "map/dot.h"
#include "map/map_json.h"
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
  std::string picture_format;  // svg, png or pdf when asked for by name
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
    } else if (!options_end &&
               (arg == "--format=svg" || arg == "--format=png" || arg == "--format=pdf")) {
      options.picture_format = arg.substr(9);
    } else if (!options_end && arg.rfind("--format", 0) == 0) {
      return "--format takes json, text, svg, png or pdf, as in --format=json";
    } else if (!options_end && (arg == "--svg" || arg == "-o" || arg == "--output")) {
      if (i + 1 == args.size()) return arg + " needs the name of the file to write";
      options.svg = args[++i];
    } else if (!options_end && (arg.rfind("--svg=", 0) == 0 || arg.rfind("--output=", 0) == 0)) {
      options.svg = arg.substr(arg.find('=') + 1);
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
  if (!options.picture_format.empty() && (options.check || options.json))
    return "--format=" + options.picture_format + " is a picture's format; it goes with --svg";
  if (options.json && options.svg) return "--format=json and --svg cannot be used together";
  if (options.svg && options.picture_format.empty()) {
    // The picture's format from the file's extension, unless named.
    std::string name = std::filesystem::path(*options.svg).filename().string();
    std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (*options.svg == "-")
      options.picture_format = "svg";
    else if (ext == "svg" || ext == "png" || ext == "pdf")
      options.picture_format = ext;
    else
      return "cannot tell which picture to write from the name " + *options.svg +
             ": end it in .svg, .png or .pdf, or name the format with --format=svg, png or pdf";
  }
  if (!options.picture_format.empty() && !options.svg) options.svg = "-";
  return {};
}

int MapOrCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::string& dot_program);

}  // namespace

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
  try {
    return MapOrCheck(args, out, err, dot_program);
  } catch (const std::bad_alloc&) {
    // As the game ends at memory exhaustion; the unwinding has given the
    // memory back, enough for the message.
    err << "vorlan-map: not enough memory for this world: Runtime error " << kMapNoMemory << "\n";
    return kMapNoMemory;
  } catch (const std::system_error& e) {
    err << "vorlan-map: the system refused: " << e.code().message() << "\n";
    return kMapNotWritten;
  }
}

namespace {

int MapOrCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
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
  // Opened, or refused, before the world is read: a link or a name in the
  // world is never written through.
  std::optional<MapFile> file;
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

  if (options.check) {
    ReportWriter writer(out, options.json);
    CheckWorld(map, {.strict = options.strict}, [&](const Finding& f) { writer.Add(f); });
    writer.SavedStart(map.start);
    writer.End();
    out.flush();
    if (!out) {
      err << "vorlan-map: the report could not be written\n";
      return kMapNotWritten;
    }
    // Only what leaves a player stuck fails a check; under --strict also
    // what the game copes with.
    const FindingCounts& counts = writer.counts();
    return counts.problems > 0 || (options.strict && counts.warnings > 0) ? kMapFindings
                                                                          : kMapClean;
  }

  if (options.json) {
    out << MapJson(map);
    out.flush();
    if (!out) {
      err << "vorlan-map: the map could not be written\n";
      return kMapNotWritten;
    }
    return kMapClean;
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
  std::string picture;
  Rendered rendered = RenderDot(MapDot(map), options.picture_format, picture, dot_program);
  switch (rendered.result) {
    case RenderResult::kDone:
      if (!file) {
        out << picture;
        out.flush();
        if (out) return kMapClean;
        err << "vorlan-map: the map could not be written\n";
        return kMapNotWritten;
      }
      if (int e = file->Write(picture); e != 0) {
        err << "vorlan-map: " << VisibleEscapes(*options.svg)
            << " was not written: " << std::strerror(e) << "\n";
        return kMapNotWritten;
      }
      out << "vorlan-map: wrote " << VisibleEscapes(*options.svg) << "\n";
      return kMapClean;
    case RenderResult::kNoProgram:
      err << "vorlan-map: Graphviz is not installed (no " << dot_program << " program found), so "
          << VisibleEscapes(*options.svg)
          << " was not written.\nInstall Graphviz, or run vorlan-map without --svg to get the "
             "DOT text.\n";
      return kMapNotWritten;
    case RenderResult::kFailed:
      break;
  }
  err << "vorlan-map: " << VisibleEscapes(*options.svg) << " was not written: " << rendered.why
      << "\n";
  return kMapNotWritten;
}

}  // namespace

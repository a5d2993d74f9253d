/*
 * Turns the command line into MapOptions in two stages. ParseMapArgs walks the arguments from left
 * to right, TakeOption consuming the options and the one remaining word becoming the folder;
 * Combined then judges the options together. It has to wait for the last argument, since a later
 * --format can still settle what an earlier --svg left open. Errors travel back as text, and an
 * empty string means all is well.
 */
#include "map/map_args.h"

#include <cctype>

namespace {

// The options that are a word alone.
struct Flag {
  const char* word;
  bool MapOptions::*set;
};
constexpr Flag kFlags[] = {
    {"--help", &MapOptions::help},       {"-h", &MapOptions::help},
    {"--version", &MapOptions::version}, {"--check", &MapOptions::check},
    {"--strict", &MapOptions::strict},
};

bool Starts(const std::string& arg, const char* start) {
  // Searching backwards from position 0 can match only at the very start.
  return arg.rfind(start, 0) == 0;
}

// Takes args[i] (and the file name after it) when it is an option: true,
// with wrong set when it is used wrongly.
bool TakeOption(const std::vector<std::string>& args, std::size_t& i, MapOptions& options,
                std::string& wrong) {
  const std::string& arg = args[i];
  for (const Flag& flag : kFlags) {
    if (arg != flag.word) continue;
    options.*flag.set = true;
    return true;
  }
  if (arg == "--format=json" || arg == "--format=text") {
    options.json = arg == "--format=json";
  } else if (arg == "--format=svg" || arg == "--format=png" || arg == "--format=pdf") {
    // "--format=" is 9 characters long, so "--format=png" leaves "png".
    options.picture_format = arg.substr(9);
  } else if (Starts(arg, "--format")) {
    wrong = "--format takes json, text, svg, png or pdf, as in --format=json";
  } else if (arg == "--svg" || arg == "-o" || arg == "--output") {
    // The next argument is taken as the name even if it begins with a dash, as in "-o -"; the
    // caller's index moves past it.
    if (i + 1 == args.size())
      wrong = arg + " needs the name of the file to write";
    else
      options.svg = args[++i];
  } else if (Starts(arg, "--svg=") || Starts(arg, "--output=")) {
    // Cut at the first "=", so the name may hold more of them; "--svg=" gives an empty name, which
    // Combined refuses.
    options.svg = arg.substr(arg.find('=') + 1);
  } else {
    return false;
  }
  return true;
}

// The picture's format from the file's extension, unless named.
std::string PictureFormat(MapOptions& options) {
  if (!options.svg || !options.picture_format.empty()) return {};
  const std::string& file = *options.svg;
  std::string name = file.substr(file.rfind('/') + 1);  // the whole when it has no "/"
  // The folders are already cut off, so "a.svg/map" has no extension.
  std::size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  // tolower is undefined for negative char values, hence the cast to unsigned char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (*options.svg == "-")
    options.picture_format = "svg";
  else if (ext == "svg" || ext == "png" || ext == "pdf")
    options.picture_format = ext;
  else
    return "cannot tell which picture to write from the name " + *options.svg +
           ": end it in .svg, .png or .pdf, or name the format with --format=svg, png or pdf";
  return {};
}

// What the options ask for together.
std::string Combined(MapOptions& options) {
  if (options.svg && options.svg->empty()) return "--svg needs the name of the file to write";
  if (options.svg && options.check) return "--check and --svg cannot be used together";
  if (options.strict && !options.check) return "--strict goes with --check";
  if (!options.picture_format.empty() && (options.check || options.json))
    return "--format=" + options.picture_format + " is a picture's format; it goes with --svg";
  if (options.json && options.svg) return "--format=json and --svg cannot be used together";
  if (std::string wrong = PictureFormat(options); !wrong.empty()) return wrong;
  // A picture format without a file means standard output. From here on, a set svg comes with a
  // set picture_format.
  if (!options.picture_format.empty() && !options.svg) options.svg = "-";
  return {};
}

}  // namespace

std::string ParseMapArgs(const std::vector<std::string>& args, MapOptions& options) {
  bool dir_given = false, options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the first "--" ends the options; a second one would be the folder's name.
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    if (!options_end) {
      std::string wrong;
      if (TakeOption(args, i, options, wrong)) {
        if (!wrong.empty()) return wrong;
        continue;
      }
      // A lone "-" is no option and falls through to be the folder.
      if (arg.size() > 1 && arg[0] == '-') return "unknown option " + arg;
    }
    if (dir_given) return "only one folder can be mapped, not " + options.dir + " and " + arg;
    options.dir = arg;
    // Needed because dir starts as ".", which does not tell whether a folder was named.
    dir_given = true;
  }
  return Combined(options);
}

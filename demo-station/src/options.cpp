/*
 * Turns the command line into StationOptions. Arguments are read strictly as pairs of flag and
 * value in one pass; numbers go through the two readers, which check syntax and range. The first
 * problem ends parsing with a message, and the required flags are checked only after all pairs are
 * read.
 */
#include "options.hpp"

#include <charconv>
#include <cmath>

namespace vlm::demo {
namespace {

// The whole text must be consumed, so "80x", " 80" and an empty value are refused, as is a number
// too large for int. Zero is allowed.
Result<int> read_port(const std::string& flag, const std::string& text) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) {
    return make_error(flag + " needs a port number from 0 to 65535, not \"" + text + "\"");
  }
  return value;
}

Result<double> read_seconds(const std::string& flag, const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "nan", for which both range comparisons are false; isfinite is what
  // rejects it.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 1 ||
      value > 86400) {
    return make_error(flag + " needs a number of seconds from 1 to 86400, not \"" + text + "\"");
  }
  return value;
}

}  // namespace

std::string usage_text() {
  return "usage: vlm-demo-station --cert FILE --key FILE --media DIR [--port N] "
         "[--control-port N] [--port-file FILE] [--track-seconds S] [--updates DIR]";
}

Result<StationOptions> parse_options(const std::vector<std::string>& args) {
  StationOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // This comes before the flag's name is checked, so a lone last argument gets a message
    // covering both an unknown flag and a missing value.
    if (i + 1 >= args.size()) return make_error(flag + " is unknown or lacks its value");
    // The value is taken as it stands, even if it looks like a flag: "--cert --key" sets the
    // certificate file to "--key". When a flag is repeated, the later value wins.
    const std::string& value = args[++i];
    if (flag == "--cert") {
      options.cert_file = value;
    } else if (flag == "--key") {
      options.key_file = value;
    } else if (flag == "--media") {
      options.media_dir = value;
    } else if (flag == "--updates") {
      options.updates_dir = value;
    } else if (flag == "--port-file") {
      options.port_file = value;
    } else if (flag == "--port" || flag == "--control-port") {
      auto port = read_port(flag, value);
      if (!port) return make_error(port.error());
      (flag == "--port" ? options.port : options.control_port) = *port;
    } else if (flag == "--track-seconds") {
      auto seconds = read_seconds(flag, value);
      if (!seconds) return make_error(seconds.error());
      options.track_seconds = *seconds;
    } else {
      return make_error("unknown argument \"" + flag + "\"");
    }
  }
  // Tested by content, so a required flag given an empty value counts as missing.
  if (options.cert_file.empty() || options.key_file.empty() || options.media_dir.empty()) {
    return make_error("--cert, --key and --media are required");
  }
  return options;
}

}  // namespace vlm::demo

// Which new windows the page may open in the listener's browser, with the build's own
// addresses, and how refusals are told on standard error.
#include "shell/new_window_gate.hpp"

#include <gtest/gtest.h>

#include "config/app_context.hpp"
#include "config/build_config.hpp"

namespace vlm::shell {
namespace {

// Builds a gate from the addresses in the application's own configuration and checks its two
// answers: whether an address may open, and what line, if any, to print about a refused one. The
// gate remembers what it has told, so the order of refusal_notice calls within a test matters and
// each test starts with a new gate.
NewWindowGate build_gate() {
  return NewWindowGate(config::build_app_context().web_view.new_window_addresses);
}

TEST(NewWindowGate, OpensOnlyThePlayersOwnLinksByteForByte) {
  const std::string records(config::records_collection_url);
  const std::string kofi(config::kofi_url);
  const std::string website(config::website_origin);
  struct Case {
    std::string address;
    bool allowed;
  };
  // Most refused cases are one small edit away from an allowed address: a slash or query added,
  // the last character dropped, a space in front, or the first five characters replaced by HTTPS.
  const Case cases[] = {
      {std::string(config::paypal_url), true},
      {kofi, true},
      {website, true},
      {records, true},
      {kofi + "/", false},
      {website + "/", false},
      {records + "?utm=x", false},
      {records.substr(0, records.size() - 1), false},
      {" " + kofi, false},
      {"HTTPS" + kofi.substr(5), false},
      {"https://foreign.example/", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  const NewWindowGate gate = build_gate();
  for (const Case& c : cases) EXPECT_EQ(gate.allows(c.address), c.allowed) << c.address;
}

TEST(NewWindowGate, TellsEachRefusedAddressOncePerRun) {
  NewWindowGate gate = build_gate();
  const auto first = gate.refusal_notice("https://foreign.example/a");
  ASSERT_TRUE(first.has_value());
  EXPECT_NE(first->find("https://foreign.example/a"), std::string::npos) << *first;
  EXPECT_FALSE(gate.refusal_notice("https://foreign.example/a").has_value());
  EXPECT_TRUE(gate.refusal_notice("https://foreign.example/b").has_value());
  // Telling /b in between does not make the gate forget /a.
  EXPECT_FALSE(gate.refusal_notice("https://foreign.example/a").has_value());
}

TEST(NewWindowGate, AnAddressCannotWriteControlCharactersOrFloodTheTerminal) {
  NewWindowGate gate = build_gate();
  const auto line = gate.refusal_notice("https://foreign.example/\n\x1b[2J\xc3\xa9");
  ASSERT_TRUE(line.has_value());
  // Only printable ASCII, 0x20 to 0x7e, may reach the terminal.
  for (unsigned char c : *line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << int(c) << " in " << *line;
  // The newline becomes %0A, the escape byte %1B and the two bytes of the accented letter %C3%A9,
  // while the printable [2J stays as it is.
  EXPECT_NE(line->find("foreign.example/%0A%1B[2J%C3%A9"), std::string::npos) << *line;

  const auto long_line = gate.refusal_notice("https://foreign.example/" + std::string(100000, 'x'));
  ASSERT_TRUE(long_line.has_value());
  EXPECT_LT(long_line->size(), 400u);
}

TEST(NewWindowGate, StopsListingAddressesPastItsLimit) {
  NewWindowGate gate = build_gate();
  for (std::size_t i = 0; i < NewWindowGate::kToldLimit; ++i)
    ASSERT_TRUE(gate.refusal_notice("https://foreign.example/" + std::to_string(i)).has_value());
  // The first address past the limit gets one closing notice; after it both new and repeated
  // addresses stay silent.
  const auto past = gate.refusal_notice("https://foreign.example/past");
  ASSERT_TRUE(past.has_value());
  EXPECT_NE(past->find("not listed"), std::string::npos) << *past;
  EXPECT_FALSE(gate.refusal_notice("https://foreign.example/later").has_value());
  EXPECT_FALSE(gate.refusal_notice("https://foreign.example/0").has_value());
}

}  // namespace
}  // namespace vlm::shell

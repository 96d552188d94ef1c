/*
 * Builds the RSS feed as one string from a fixed table of items. mix_feed_rss writes the channel
 * head, then walks the table in order, leaving out elements whose field is empty or zero, and
 * passes inserted text through xml_escape. Only the origin varies between calls; the items stay
 * the same.
 */
#include "mix_feed.hpp"

#include <vector>

namespace vlm::demo {
namespace {

struct FeedItem {
  std::string title;
  std::string slug;  // empty: the item has no link
  // When false, the item is written without a guid element, so a reader has to identify it some
  // other way.
  bool has_guid = true;
  int audio = 0;  // mix audio number, 0: no enclosure
  int art = 0;    // artwork number, 0: no image
  // Written as it stands; an empty value still produces an empty duration element.
  std::string duration;
  // Copied into the feed without parsing, which is how the undated item's "sometime last autumn"
  // reaches the reader.
  std::string pub_date;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Initialisation of a local static is thread-safe, and nothing changes the table
// afterwards. Its order is the feed's order: newest first, with the undated item last.
const std::vector<FeedItem>& feed_items() {
  // Characters outside ASCII are spelled as UTF-8 bytes. A hex escape swallows every hex digit
  // after it, so a title with a to f or 0 to 9 right behind one needs its literal split at that
  // point.
  static const std::vector<FeedItem> items = {
      {"Radio Velmora Deep House Mix #48", "deep-house-mix-48", true, 1, 9, "58:12",
       "Sat, 12 Dec 2026 18:00:00 +0000"},
      {"deep house mix #47 \xE2\x80\x94 Harbour Edition", "deep-house-mix-47", true, 2, 10,
       "1:02:03", "Sat, 05 Dec 2026 18:00:00 +0000"},
      {"Release: Mara Kestrel \xE2\x80\x93 Harbour Lights EP", "mara-kestrel-harbour-lights", true,
       3, 1, "6:41", "Thu, 03 Dec 2026 10:00:00 +0000"},
      {"DEEP HOUSE MIX #46", "deep-house-mix-46", true, 4, 11, "",
       "Sat, 28 Nov 2026 18:00:00 +0000"},
      {"Velmora Mix Selection Vol. 3", "mix-selection-3", true, 5, 12, "45:00",
       "Wed, 25 Nov 2026 12:00:00 +0000"},
      {"Deep House Mix #45 & Mix Selection Special", "deep-house-mix-45", true, 6, 9, "59:59",
       "Sat, 21 Nov 2026 18:00:00 +0000"},
      {"Release: Oddvar Lunde \xE2\x80\x93 Velvet Tram", "oddvar-lunde-velvet-tram", true, 7, 2,
       "5:05", "Thu, 19 Nov 2026 10:00:00 +0000"},
      {"Summer selection mix", "summer-selection-mix", true, 8, 12, "40:00",
       "Tue, 17 Nov 2026 12:00:00 +0000"},
      {"Deep House mix #44", "deep-house-mix-44", true, 9, 10, "57:30",
       "Sat, 14 Nov 2026 18:00:00 +0000"},
      {"Release: \xC3\x89lodie Marchetti \xE2\x80\x93 \xC3\x89t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich",
       "elodie-marchetti-ete", true, 10, 3, "7:12", "Thu, 12 Nov 2026 10:00:00 +0000"},
      {"Deep house Mix #43", "deep-house-mix-43", true, 11, 11, "1:00:00",
       "Sat, 07 Nov 2026 18:00:00 +0000"},
      {"Release: Kaito Mizuno \xE2\x80\x93 Dawn Rhythm", "kaito-mizuno-dawn-rhythm", true, 12, 4,
       "4:48", "Thu, 05 Nov 2026 10:00:00 +0000"},
      {"Release: Lumen Drift \xE2\x80\x93 Low Tide", "lumen-drift-low-tide", true, 13, 7, "6:00",
       "Thu, 29 Oct 2026 10:00:00 +0000"},
      {"Release: Rosa Ilves \xE2\x80\x93 Drums & Dust <Dub>", "rosa-ilves-drums-and-dust", true, 14,
       8, "5:55", "Thu, 22 Oct 2026 10:00:00 +0000"},
      {"Release: Archive Cut Without Guid", "archive-cut", false, 15, 5, "3:33",
       "Thu, 15 Oct 2026 10:00:00 +0000"},
      {"Release: Missing Link", "", true, 16, 6, "2:22", "Thu, 08 Oct 2026 10:00:00 +0000"},
      {"Release: No Audio Yet", "no-audio-yet", true, 0, 0, "", "Thu, 01 Oct 2026 10:00:00 +0000"},
      {"Release: Undated Dub", "undated-dub", true, 17, 1, "", "sometime last autumn"},
  };
  return items;
}

}  // namespace

// Replaces the five characters special to XML, quotes included, so the result fits both element
// text and attribute values. It reads the input once and does not look at its own output; escaping
// a text twice would therefore show the entities to the reader. UTF-8 bytes pass through
// unchanged.
std::string xml_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// `own` must have no trailing slash, because each path appended to it begins with one.
std::string mix_feed_rss(const std::string& own) {
  std::string rss =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\" "
      "xmlns:atom=\"http://www.w3.org/2005/Atom\">\n<channel>\n"
      "  <title>Radio Velmora</title>\n"
      "  <link>" +
      xml_escape(own) +
      "/radiovelmora</link>\n"
      "  <description>Saturday mixes and label releases of Radio Velmora.</description>\n"
      "  <language>en</language>\n"
      "  <itunes:author>Radio Velmora</itunes:author>\n"
      "  <itunes:image href=\"" +
      xml_escape(own) + "/art/12.png\"/>\n";
  for (const FeedItem& item : feed_items()) {
    // For an item without a slug this ends in a bare slash, but the link element is then left out
    // and the value is not used.
    const std::string page = own + "/radiovelmora/" + item.slug;
    rss += "  <item>\n";
    if (item.has_guid) {
      // The identifier does not contain the origin, so an item keeps it when the station runs on
      // another port. It is not an address, hence isPermaLink false. An empty slug falls back to
      // "no-link"; a second such item would share that identifier.
      rss += "    <guid isPermaLink=\"false\">tag:soundcloud,2010:tracks/" +
             xml_escape(item.slug.empty() ? "no-link" : item.slug) + "</guid>\n";
    }
    rss += "    <title>" + xml_escape(item.title) + "</title>\n";
    if (!item.slug.empty()) rss += "    <link>" + xml_escape(page) + "</link>\n";
    rss += "    <pubDate>" + xml_escape(item.pub_date) + "</pubDate>\n";
    rss += "    <itunes:duration>" + xml_escape(item.duration) + "</itunes:duration>\n";
    rss += "    <itunes:author>Radio Velmora</itunes:author>\n";
    if (item.audio > 0) {
      // The number selects the file: audio 5 gives /media/mixes/5.mp3 under the origin. The
      // function knows only the origin, not the file's size, so the length is given as 0.
      rss += "    <enclosure type=\"audio/mpeg\" url=\"" +
             xml_escape(own + "/media/mixes/" + std::to_string(item.audio) + ".mp3") +
             "\" length=\"0\"/>\n";
    }
    if (item.art > 0) {
      rss += "    <itunes:image href=\"" +
             xml_escape(own + "/art/" + std::to_string(item.art) + ".png") + "\"/>\n";
    }
    // The title is escaped afresh from the table rather than taken from the text already written,
    // so it is escaped exactly once here as well.
    rss += "    <description>" + xml_escape(item.title) + " on Radio Velmora.</description>\n";
    rss += "  </item>\n";
  }
  rss += "</channel>\n</rss>\n";
  return rss;
}

}  // namespace vlm::demo

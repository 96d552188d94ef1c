#pragma once
// Reason phrases of HTTP status codes, for the sentences that report a failed request.
#include <string>
#include <string_view>

namespace vlm::net {

// The standard reason phrase of an HTTP status code (IANA's status code registry, RFC 9110
// wording), or "<unknown status code>" for a code that has none.
std::string_view reason_phrase(long status);

// "503 Service Unavailable": the code, a space and its reason phrase.
std::string status_line_text(long status);

}  // namespace vlm::net

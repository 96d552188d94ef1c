// The message the host sends the page's web process once the page has sent its first command:
// its extension then starts the media framework.
#pragma once

namespace vlm {
inline constexpr char media_framework_message[] = "start-media-framework";
}  // namespace vlm

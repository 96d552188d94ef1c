#pragma once
// The native window as the rest of the host sees it. Sizes are logical pixels; positions
// handed to the page are physical pixels. Every request can fail with the shell's text.
#include <string>

#include "core/result.hpp"

namespace vlm::shell {

struct LogicalSize {
  int width = 0;
  int height = 0;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Status maximize() = 0;
  virtual Status unmaximize() = 0;
  virtual Status minimize() = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  virtual Status center() = 0;
  virtual Status set_size(LogicalSize size) = 0;
  virtual Status set_min_size(LogicalSize size) = 0;
  // Begins a move driven by the mouse button held down now, as a title bar would.
  virtual Status start_dragging() = 0;
  // PNG bytes; fails with the decoder's text when they do not decode.
  virtual Status set_icon_png(const unsigned char* data, std::size_t size) = 0;
};

}  // namespace vlm::shell

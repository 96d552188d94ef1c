/*
 * Lets tests drive code written against the shell interfaces without a desktop, then inspect what
 * it asked for. FakeApp is the root: it owns the windows by label and the menu factory, and hands
 * out the same objects that tests read. A request that changes something is logged first, then
 * checked against a failure plan, and only then applied, so a failed step shows in the log but
 * leaves the state alone. Menu entries point back to their factory's log and plan, so the factory
 * must stay in place and outlive any use of them. Calls run synchronously on the caller's thread.
 */
#pragma once
// Recording stand-ins for the shell seam (App, Window, MenuFactory). Each fake writes every
// request it receives into a log and can be told to fail a named step with a given text, so
// tests can check the order of steps and that the first failure ends an operation.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/app.hpp"
#include "shell/menu.hpp"
#include "shell/window.hpp"

namespace vlm::fakes {

// Thrown by a step planned with FailurePlan::throw_at: an abnormal end, not an error value.
struct FakeCrash : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Failure plan shared by the fakes: step name -> error text, or a crash.
class FailurePlan {
 public:
  // The plan stays in force until clear(), so the step fails on every call. Planning the same step
  // again replaces its text.
  void fail(std::string step, std::string message) { failures_[std::move(step)] = message; }
  void throw_at(std::string step) { crashes_.insert(std::move(step)); }
  // Forgets errors and crashes alike; the logs kept by the fakes are not touched.
  void clear() {
    failures_.clear();
    crashes_.clear();
  }
  // Returns the planned text, or nullopt when the step may go ahead. A crash is looked up first,
  // so it wins if the same step also has an error planned.
  std::optional<std::string> failure_for(const std::string& step) const {
    if (crashes_.count(step) != 0) throw FakeCrash("crash planned at " + step);
    auto found = failures_.find(step);
    if (found == failures_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> failures_;
  std::set<std::string> crashes_;
};

// Each window has its own log and its own plan, so a failure planned on one window does not affect
// another, nor the application or the menus.
class FakeWindow : public shell::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}

  // Window state, readable and settable by tests.
  bool maximized = false;
  bool visible = true;
  bool minimized = false;
  bool focused = false;
  bool centered = false;
  shell::LogicalSize size{720, 496};
  shell::LogicalSize min_size{360, 142};
  // Full step texts in call order, including the queries is_maximized and is_visible and the steps
  // that failed.
  std::vector<std::string> calls;
  FailurePlan failures;

  const std::string& label() const override { return label_; }

  // Queries go through the plan too, so a test can make reading the state fail and not only
  // changing it.
  Result<bool> is_maximized() override {
    if (auto error = record("is_maximized")) return Error{*error};
    return maximized;
  }
  Result<bool> is_visible() override {
    if (auto error = record("is_visible")) return Error{*error};
    return visible;
  }
  Status maximize() override {
    return apply("maximize", [&] { maximized = true; });
  }
  Status unmaximize() override {
    return apply("unmaximize", [&] { maximized = false; });
  }
  Status minimize() override {
    return apply("minimize", [&] { minimized = true; });
  }
  // Also ends the minimized state but does not give focus; code that wants focus must ask for it,
  // and the log shows whether it did.
  Status show() override {
    return apply("show", [&] {
      visible = true;
      minimized = false;
    });
  }
  // A hidden window loses focus, while the minimized and maximized flags keep their values.
  Status hide() override {
    return apply("hide", [&] {
      visible = false;
      focused = false;
    });
  }
  Status set_focus() override {
    return apply("set_focus", [&] { focused = true; });
  }
  Status center() override {
    return apply("center", [&] { centered = true; });
  }
  Status set_size(shell::LogicalSize value) override {
    return apply("set_size " + describe(value), [&] { size = value; });
  }
  Status set_min_size(shell::LogicalSize value) override {
    return apply("set_min_size " + describe(value), [&] { min_size = value; });
  }
  // There is no state to change here, so the log entry is the only trace.
  Status start_dragging() override {
    return apply("start_dragging", [] {});
  }
  // Only the byte count is recorded, for example "set_icon_png 12" for twelve bytes. The data
  // pointer is not read.
  Status set_icon_png(const unsigned char*, std::size_t size) override {
    return apply("set_icon_png " + std::to_string(size), [] {});
  }

  // Forms the size part of the step text. A plan for one particular size must use the same form,
  // width and height joined by "x".
  static std::string describe(shell::LogicalSize value) {
    return std::to_string(value.width) + "x" + std::to_string(value.height);
  }

 private:
  // Logs the step; returns the planned failure, if any. A step is matched by its full text
  // ("set_size 460x142") or by its name alone ("set_size").
  std::optional<std::string> record(const std::string& step) {
    // Logged before the plan is asked, because failure_for may throw and the attempted step should
    // still be visible.
    calls.push_back(step);
    if (auto error = failures.failure_for(step)) return error;
    // Cuts at the first space, so "set_size 460x142" is looked up again as "set_size". Without a
    // space the whole step is simply looked up twice.
    return failures.failure_for(step.substr(0, step.find(' ')));
  }
  // Common path of the changing calls: the change runs only if no failure is planned, so an error
  // leaves the fields as they were.
  template <class Change>
  Status apply(const std::string& step, Change change) {
    if (auto error = record(step)) return Error{*error};
    change();
    return Status::success();
  }

  std::string label_;
};

// ---- menus ----

// One log for every change made to any entry of one factory, in call order.
using MenuLog = std::vector<std::string>;

class FakeMenuItem : public shell::MenuItem {
 public:
  // The log and the plan are borrowed from the factory, not owned. A failure planned after the
  // menu was built therefore still reaches existing entries.
  FakeMenuItem(std::string id, std::string text, bool enabled, std::string accelerator,
               MenuLog* log, const FailurePlan* failures)
      : id_(std::move(id)),
        text_(std::move(text)),
        enabled_(enabled),
        accelerator_(std::move(accelerator)),
        log_(log),
        failures_(failures) {}

  const std::string& id() const override { return id_; }
  // The log line includes the new text but the plan is asked without it. For an entry "show" the
  // key is "set_text show"; "set_text" alone matches nothing here, unlike in FakeWindow.
  Status set_text(const std::string& text) override {
    log_->push_back("set_text " + id_ + " " + text);
    if (auto error = failures_->failure_for("set_text " + id_)) return Error{*error};
    text_ = text;
    return Status::success();
  }
  Result<std::string> text() const override { return text_; }
  Result<bool> is_enabled() const override { return enabled_; }
  // Not part of the shell interface; it lets tests read the shortcut the entry was created with.
  const std::string& accelerator() const { return accelerator_; }

 protected:
  std::string id_;
  std::string text_;
  bool enabled_;
  std::string accelerator_;
  MenuLog* log_;
  const FailurePlan* failures_;
};

class FakeCheckMenuItem : public shell::CheckMenuItem {
 public:
  FakeCheckMenuItem(std::string id, std::string text, bool enabled, bool checked, MenuLog* log,
                    const FailurePlan* failures)
      : id_(std::move(id)),
        text_(std::move(text)),
        enabled_(enabled),
        checked_(checked),
        log_(log),
        failures_(failures) {}

  const std::string& id() const override { return id_; }
  Status set_text(const std::string& text) override {
    log_->push_back("set_text " + id_ + " " + text);
    if (auto error = failures_->failure_for("set_text " + id_)) return Error{*error};
    text_ = text;
    return Status::success();
  }
  Result<std::string> text() const override { return text_; }
  Result<bool> is_enabled() const override { return enabled_; }
  // The log ends in "on" or "off", while the plan is keyed by "set_checked" and the id, so a
  // planned failure hits both directions. On failure the old check mark stays.
  Status set_checked(bool checked) override {
    log_->push_back("set_checked " + id_ + (checked ? " on" : " off"));
    if (auto error = failures_->failure_for("set_checked " + id_)) return Error{*error};
    checked_ = checked;
    return Status::success();
  }
  Result<bool> is_checked() const override { return checked_; }

 private:
  std::string id_;
  std::string text_;
  bool enabled_;
  bool checked_;
  MenuLog* log_;
  const FailurePlan* failures_;
};

// Holds shared handles to its children, so they stay alive as long as the submenu does.
class FakeSubmenu : public shell::MenuEntry {
 public:
  // Inside the parentheses the names mean the parameters, which hide the members of the same name,
  // so each argument is moved into its member.
  FakeSubmenu(std::string id, std::string text, bool enabled,
              std::vector<shell::MenuEntryPtr> entries)
      : text(std::move(text)), enabled(enabled), entries(std::move(entries)), id_(std::move(id)) {}
  const std::string& id() const override { return id_; }

  std::string text;
  bool enabled;
  std::vector<shell::MenuEntryPtr> entries;

 private:
  std::string id_;
};

class FakeSeparator : public shell::MenuEntry {
 public:
  const std::string& id() const override { return id_; }

 private:
  // Never assigned, so separators all report an empty id and cannot be told apart by it.
  std::string id_;
};

class FakeMenu : public shell::Menu {
 public:
  explicit FakeMenu(std::vector<shell::MenuEntryPtr> entries) : entries(std::move(entries)) {}
  std::vector<shell::MenuEntryPtr> entries;
};

class FakeMenuFactory : public shell::MenuFactory {
 public:
  // Creation requests in order: "item <id>", "check <id>", "submenu <id>", "separator",
  // "menu", "tray <id>". Fail one with failures.fail("item show", "text").
  std::vector<std::string> created;
  // Changes made to entries after creation: "set_text <id> <text>", "set_checked <id> on".
  MenuLog changes;
  // Serves both creation steps and later changes to entries, which receive its address. The two
  // kinds use different step names, such as "item show" and "set_text show".
  FailurePlan failures;
  // Stays empty until a tray icon is created without a planned failure; a later success replaces
  // the earlier spec.
  std::optional<shell::TrayIconSpec> tray;
  // Weak handles to everything created, so tests can see that a failed build released them.
  std::vector<std::weak_ptr<shell::MenuEntry>> all_entries;

  Result<shell::MenuItemPtr> create_item(const std::string& id, const std::string& text,
                                         bool enabled, const std::string& accelerator) override {
    // Returning before the entry is built means that a failed creation appears in created but adds
    // nothing to all_entries.
    if (auto error = record("item " + id)) return Error{*error};
    // Passes the addresses of members, so moving or destroying the factory would leave the entry
    // with dangling pointers.
    auto item = std::make_shared<FakeMenuItem>(id, text, enabled, accelerator, &changes, &failures);
    all_entries.push_back(item);
    return shell::MenuItemPtr(item);
  }
  Result<shell::CheckMenuItemPtr> create_check_item(const std::string& id, const std::string& text,
                                                    bool enabled, bool checked) override {
    if (auto error = record("check " + id)) return Error{*error};
    auto item =
        std::make_shared<FakeCheckMenuItem>(id, text, enabled, checked, &changes, &failures);
    all_entries.push_back(item);
    return shell::CheckMenuItemPtr(item);
  }
  Result<shell::MenuEntryPtr> create_submenu(
      const std::string& id, const std::string& text, bool enabled,
      const std::vector<shell::MenuEntryPtr>& entries) override {
    if (auto error = record("submenu " + id)) return Error{*error};
    // Copies the list of handles, so the submenu shares ownership of the entries with whoever else
    // holds them.
    auto submenu = std::make_shared<FakeSubmenu>(id, text, enabled, entries);
    all_entries.push_back(submenu);
    return shell::MenuEntryPtr(submenu);
  }
  Result<shell::MenuEntryPtr> create_separator() override {
    if (auto error = record("separator")) return Error{*error};
    auto separator = std::make_shared<FakeSeparator>();
    all_entries.push_back(separator);
    return shell::MenuEntryPtr(separator);
  }
  Result<shell::MenuPtr> create_menu(const std::vector<shell::MenuEntryPtr>& entries) override {
    if (auto error = record("menu")) return Error{*error};
    // The menu keeps its entries alive but is not listed in all_entries itself, so live_entries()
    // does not count it.
    return shell::MenuPtr(std::make_shared<FakeMenu>(entries));
  }
  Status create_tray_icon(shell::TrayIconSpec spec) override {
    // The id is read for the step text before the spec is moved from below.
    if (auto error = record("tray " + spec.id)) return Error{*error};
    tray = std::move(spec);
    return Status::success();
  }

  // Counts entries that something still owns. After a failed build that let go of its handles the
  // result is 0, even though created still lists the steps.
  std::size_t live_entries() const {
    std::size_t count = 0;
    for (const auto& entry : all_entries) count += entry.expired() ? 0 : 1;
    return count;
  }

 private:
  // Matches the full step only: "item show" can be made to fail, but "item" alone matches no item,
  // since there is no second lookup by name.
  std::optional<std::string> record(const std::string& step) {
    created.push_back(step);
    return failures.failure_for(step);
  }
};

// ---- application ----

// Thrown by FakeApp::exit so a test can observe the exit status.
struct FakeExit {
  int status;
};

struct EmittedEvent {
  std::string name;
  nlohmann::json payload;
};

class FakeApp : public shell::App {
 public:
  // The transparent comparison lets get_window search with a string_view without building a
  // string. Windows sit behind pointers, so references to them stay valid while others are added.
  std::map<std::string, std::unique_ptr<FakeWindow>, std::less<>> windows;
  std::vector<EmittedEvent> events;
  std::vector<shell::ActivationPolicy> policies;
  FailurePlan failures;  // steps "emit", "set_activation_policy"
  FakeMenuFactory factory;

  // Adding a label again destroys the earlier window and puts a fresh one in its place, so old
  // references to it must not be used.
  FakeWindow& add_window(const std::string& label) {
    auto& slot = windows[label];
    slot = std::make_unique<FakeWindow>(label);
    return *slot;
  }
  // Throws std::out_of_range unless a window named "main" was added first.
  FakeWindow& main_window() { return *windows.at("main"); }

  // Returns a borrowed pointer, or null for an unknown label.
  shell::Window* get_window(std::string_view label) override {
    auto found = windows.find(label);
    return found == windows.end() ? nullptr : found->second.get();
  }
  Status emit(std::string_view event, const nlohmann::json& payload) override {
    // Recorded before the plan is asked, so events lists attempts, including those whose emit then
    // failed.
    events.push_back({std::string(event), payload});
    if (auto error = failures.failure_for("emit")) return Error{*error};
    return Status::success();
  }
  // Throwing keeps the test process alive and still honours noreturn, because control never comes
  // back to the caller.
  [[noreturn]] void exit(int status) override { throw FakeExit{status}; }
  Status set_activation_policy(shell::ActivationPolicy policy) override {
    policies.push_back(policy);
    if (auto error = failures.failure_for("set_activation_policy")) return Error{*error};
    return Status::success();
  }
  shell::MenuFactory& menus() override { return factory; }
  // Runs the task at once instead of queueing it, so its effects are visible when the call returns
  // and anything it throws reaches the caller.
  void run_on_main(std::function<void()> task) override { task(); }
};

}  // namespace vlm::fakes

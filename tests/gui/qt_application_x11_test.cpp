// Flashing on a real X server under a window manager: what the window manager
// and every other client see of the attention request. These run only on
// Qt's xcb platform (tests/e2e/flash_window_e2e.sh runs them on a virtual X
// server with openbox); elsewhere they are skipped.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/qt_application.h"

namespace {

// The X server as another client sees it: a connection of its own, not Qt's.
class XServerView {
 public:
  XServerView() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~XServerView() { xcb_disconnect(connection_); }
  XServerView(const XServerView&) = delete;
  XServerView& operator=(const XServerView&) = delete;

  bool Connected() const { return xcb_connection_has_error(connection_) == 0; }

  // True once a window manager has announced itself on the root window.
  bool HasWindowManager() { return !Property(Root(), Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty(); }

  // True while `window`'s _NET_WM_STATE holds _NET_WM_STATE_DEMANDS_ATTENTION.
  bool DemandsAttention(xcb_window_t window) {
    const std::string state = Property(window, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    const xcb_atom_t wanted = Atom("_NET_WM_STATE_DEMANDS_ATTENTION");
    for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= state.size(); at += sizeof(xcb_atom_t)) {
      xcb_atom_t atom = XCB_ATOM_NONE;
      std::memcpy(&atom, state.data() + at, sizeof atom);
      if (atom == wanted) return true;
    }
    return false;
  }

 private:
  xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

  xcb_atom_t Atom(const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_,
                              xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
  }

  // The property's value as raw bytes; empty when it is not set.
  std::string Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1024),
                               nullptr),
        &std::free);
    if (reply == nullptr) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  }

  xcb_connection_t* connection_;
};

class QtApplicationOnX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs Qt's xcb platform on an X server";
    ASSERT_TRUE(x.Connected()) << "cannot open the display Qt uses";
    ASSERT_TRUE(x.HasWindowManager()) << "the attention request is the window manager's to record: start one";
    form.setWindowTitle("form");
    other.setWindowTitle("other");
    form.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // Another window is the active one, as when the alarm goes off.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    application.SetMainForm(&form);
  }

  xcb_window_t FormWindow() const { return static_cast<xcb_window_t>(application.Handle()); }

  // Whether the condition holds within `milliseconds`. Qt sends its requests
  // only once it is about to wait for events, which a test's wait never does:
  // each round sends them and waits for the X server to have handled them.
  template <typename Condition>
  static bool HoldsWithin(int milliseconds, Condition condition) {
    return QTest::qWaitFor(
        [&] {
          QGuiApplication::sync();
          return condition();
        },
        milliseconds);
  }

  // A window manager records a request in milliseconds; the limits leave room
  // for a loaded machine, and the shorter one is for what must not come.
  bool AttentionShows() { return HoldsWithin(5000, [&] { return x.DemandsAttention(FormWindow()); }); }
  bool AttentionStaysAway() { return !HoldsWithin(1000, [&] { return x.DemandsAttention(FormWindow()); }); }

  XServerView x;
  TQtApplication application;
  QWidget form;
  QWidget other;
};

TEST_F(QtApplicationOnX11Test, FlashingAsksTheWindowManagerForAttention) {
  ASSERT_TRUE(AttentionStaysAway()) << "a request before the flash";
  application.FlashWindow(application.Handle(), true);
  EXPECT_TRUE(AttentionShows()) << "no _NET_WM_STATE_DEMANDS_ATTENTION on the window after the flash";
}

TEST_F(QtApplicationOnX11Test, FlashingWithoutInvertAsksForNothing) {
  application.FlashWindow(application.Handle(), false);
  EXPECT_TRUE(AttentionStaysAway()) << "asking for the normal look raised an attention request";
}

TEST_F(QtApplicationOnX11Test, ActivatingTheWindowEndsTheRequest) {
  application.FlashWindow(application.Handle(), true);
  ASSERT_TRUE(AttentionShows());
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_TRUE(HoldsWithin(5000, [&] { return !x.DemandsAttention(FormWindow()); }))
      << "the window still asks for attention once active";
}

TEST_F(QtApplicationOnX11Test, FlashingNoWindowOrOneThatIsNotTheApplicationsChangesNothing) {
  application.FlashWindow(0, true);
  application.FlashWindow(0x7FFFFFFF, true);
  EXPECT_TRUE(AttentionStaysAway());
}

}  // namespace

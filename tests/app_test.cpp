// Starts the real dotloom program, finds its window on the display and
// closes it the way a window manager's close button does.
#include <xcb/xcb.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// Replies are malloc'ed by xcb and owned by the caller; a null one, meaning the request failed, is
// fine to hold.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&free)>;

// Not "Display": Qt 6 brings in Xlib, whose Display type that would hide.
class XDisplay {
 public:
  // xcb_connect returns an object even when it fails, so ok() must be checked before any request
  // and the destructor can always disconnect.
  XDisplay() : m_connection(xcb_connect(nullptr, nullptr)) {}
  ~XDisplay() { xcb_disconnect(m_connection); }

  bool ok() const { return !xcb_connection_has_error(m_connection); }

  xcb_atom_t atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name),
            nullptr),
        free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  }

  // The mapped windows, anywhere in the tree, that belong to process `pid`.
  std::vector<xcb_window_t> windowsOf(qint64 pid) {
    std::vector<xcb_window_t> found;
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    // Walks depth first from the first screen's root, since a window manager may have put the
    // program's window inside a frame of its own.
    std::vector<xcb_window_t> pending = {
        xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root};
    while (!pending.empty()) {
      const xcb_window_t window = pending.back();
      pending.pop_back();
      Reply<xcb_query_tree_reply_t> tree(
          xcb_query_tree_reply(m_connection,
                               xcb_query_tree(m_connection, window), nullptr),
          free);
      // A window can be destroyed after its parent listed it; it then gives no reply and is
      // skipped.
      if (!tree) continue;
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      pending.insert(pending.end(), children,
                     children + xcb_query_tree_children_length(tree.get()));
      if (mapped(window) && property(window, pidAtom) == pid) {
        found.push_back(window);
      }
    }
    return found;
  }

  QSize size(xcb_window_t window) {
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection,
                               xcb_get_geometry(m_connection, window), nullptr),
        free);
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
  }

  void askToClose(xcb_window_t window) {
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the event goes to the client that created the window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    // Requests wait in a buffer and no reply is awaited here, so without the flush the message
    // might never leave.
    xcb_flush(m_connection);
  }

 private:
  bool mapped(xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window),
            nullptr),
        free);
    // Viewable means the ancestors are mapped too, so a window inside a hidden frame does not
    // count.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  qint64 property(xcb_window_t window, xcb_atom_t name) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, window, name,
                                                XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        free);
    // The length is in bytes: 4 is one 32-bit value, 0 a missing property. No uint32_t widened to
    // qint64 equals -1, so that matches no process.
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) return -1;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  }

  xcb_connection_t* m_connection;
};

}  // namespace

class AppTest : public QObject {
  Q_OBJECT

 private slots:
  // One 800 x 600 window; closing it ends the program with status 0.
  void closingTheWindowExitsWithZero() {
    XDisplay display;
    QVERIFY(display.ok());
    QTemporaryDir folder;
    QProcess app;
    // Starting in an empty folder lets the last check show that the program leaves no files there.
    app.setWorkingDirectory(folder.path());
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(DOTLOOM_APP, QStringList());
    QVERIFY(app.waitForStarted());

    std::vector<xcb_window_t> windows;
    // The condition runs again on every try, refilling the list until exactly one window is there;
    // two would fail as well as none.
    QTRY_VERIFY_WITH_TIMEOUT(
        (windows = display.windowsOf(app.processId())).size() == 1, 20000);
    QTRY_COMPARE(display.size(windows.front()), QSize(800, 600));
    QCOMPARE(app.state(), QProcess::Running);

    display.askToClose(windows.front());
    QVERIFY(app.waitForFinished(20000));
    // exitCode() means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(QDir(folder.path()).isEmpty());
  }
};

QTEST_GUILESS_MAIN(AppTest)
#include "app_test.moc"

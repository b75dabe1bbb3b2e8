// Plays the window manager's liveness check against the real window while it writes a
// parameter set to the simulated device: sends _NET_WM_PING every 100 ms over a connection of
// its own and prints how long the window took to answer each one. Desktops offer to
// force-quit a window that stays silent for about 5 s.
//
// Needs an X server: bench/ping_bench.sh runs it under Xvfb.
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SimulatedNuv.h"
#include "mainfrm.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, std::uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// Pings `window` until `stop`; returns the answer time of every ping in milliseconds (a ping
// still unanswered at the end counts with the time it has waited).
std::vector<double> pingUntil(xcb_window_t window, const std::atomic<bool>& stop)
{
    std::vector<double> latencies;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X server\n");
        return latencies;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");
    // The answer goes to the root window as a structure notification.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::uint32_t stamp = 1;
    while (!stop) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = stamp;
        message.data.data32[2] = window;
        const Clock::time_point sent = Clock::now();
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);

        bool answered = false;
        while (!answered && !stop) {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* reply = reinterpret_cast<xcb_client_message_event_t*>(event);
                answered = reply->window == root && reply->data.data32[0] == ping &&
                           reply->data.data32[1] == stamp;
            }
            free(event);
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        ++stamp;
        std::this_thread::sleep_until(sent + std::chrono::milliseconds(100));
    }
    xcb_disconnect(c);
    return latencies;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    SimulatedNuv device;

    TMain window;
    window.comPort().setPort(device.portName());
    RecordingDialogs dialogs;
    window.setDialogs(dialogs);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;

    std::atomic<bool> stop{false};
    std::vector<double> latencies;
    std::thread pinger([&] { latencies = pingUntil(xcb_window_t(window.winId()), stop); });
    QTest::qWait(300);
    window.findChild<QPushButton*>(QStringLiteral("Senden_Button"))->click();
    stop = true;
    pinger.join();

    if (latencies.empty())
        return 2;
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    const double worst = sorted.back();
    const auto late =
        std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms > 250; });
    std::printf("write %s; %zu pings: median %.1f ms, worst %.1f ms, %ld over 250 ms\n",
                dialogs.lastText() == Resource::WriteSuccessful ? "ok" : "FAILED", sorted.size(),
                sorted[sorted.size() / 2], worst, long(late));
    return dialogs.lastText() == Resource::WriteSuccessful && late == 0 ? 0 : 1;
}

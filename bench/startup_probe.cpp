// Starts a program and reports how long it took, from exec, for its window to
// be visible: mapped, and drawn into for the first time (the X server's damage
// report on it), with its peak resident memory at that moment. Run without a
// window manager, so that the program's windows are the root's children.
// Gives up, with status 1, when the program ends first or after 30 seconds.
// Usage: startup_probe PROGRAM [ARGS...]   prints: MILLISECONDS PEAK-KIB
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace {

// VmHWM, the process's peak resident set so far, in KiB.
long PeakResidentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_probe PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(xcb_connect(nullptr, nullptr),
                                                                         &xcb_disconnect);
    if (xcb_connection_has_error(x.get()) != 0) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root;
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(x.get(), &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
        std::fprintf(stderr, "startup_probe: the X server has no DAMAGE extension\n");
        return 2;
    }
    xcb_discard_reply(
        x.get(),
        xcb_damage_query_version(x.get(), XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION).sequence);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.get(), root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.get());

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    std::set<xcb_window_t> mapped;
    int result = 1;
    const auto deadline = start + std::chrono::seconds(30);
    bool childEnded = false;
    while (result != 0 && !childEnded && std::chrono::steady_clock::now() < deadline) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{xcb_poll_for_event(x.get()),
                                                                               &std::free};
        if (!event) {
            if (xcb_connection_has_error(x.get()) != 0) {
                break;
            }
            // Nothing yet: wait a little for the X server, then see whether the program is still there.
            pollfd ready{.fd = xcb_get_file_descriptor(x.get()), .events = POLLIN, .revents = 0};
            poll(&ready, 1, 100);
            childEnded = waitpid(child, nullptr, WNOHANG) == child;
            continue;
        }
        const int type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            // Watched from creation, so that no drawing can come before the watch.
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event.get());
            xcb_damage_create(x.get(), xcb_generate_id(x.get()), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(x.get());
        } else if (type == XCB_MAP_NOTIFY) {
            mapped.insert(reinterpret_cast<const xcb_map_notify_event_t *>(event.get())->window);
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto *drawn = reinterpret_cast<const xcb_damage_notify_event_t *>(event.get());
            if (mapped.contains(drawn->drawable)) {
                const auto elapsed =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
                std::printf("%.1f %ld\n", elapsed.count(), PeakResidentKib(child));
                result = 0;
            }
        }
    }
    if (childEnded) {
        std::fprintf(stderr, "startup_probe: %s ended before drawing a window\n", argv[1]);
        return result;
    }
    if (result != 0) {
        std::fprintf(stderr, "startup_probe: no window from %s within 30 s\n", argv[1]);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return result;
}

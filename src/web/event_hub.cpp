// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/event_hub.h"

namespace web {

// Publishers append numbered events to a bounded history under the mutex, and waiting readers copy
// out those past the last id they saw.
void publish(EventHub& hub, std::string name, std::string data) {
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.recent.push_back(Event{++hub.lastId, std::move(name), std::move(data)});
    while (hub.recent.size() > kEventsKept) hub.recent.pop_front();
  }
  hub.changed.notify_all();
}

void closeHub(EventHub& hub) {
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    // Set under the lock so that a reader between its test and its sleep cannot miss the wake-up.
    hub.closed = true;
  }
  hub.changed.notify_all();
}

EventsSince eventsAfter(EventHub& hub, std::uint64_t afterId, std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(hub.mutex);
  // Tested before sleeping, so events already published return at once; a timeout yields an empty
  // list.
  hub.changed.wait_for(lock, wait, [&] { return hub.closed || hub.lastId > afterId; });
  EventsSince r;
  r.closed = hub.closed;
  // A reader too far behind gets only the events still kept.
  for (const Event& e : hub.recent)
    if (e.id > afterId) r.events.push_back(e);
  return r;
}

std::string formatEvent(const Event& e) {
  // The data is one line of JSON, so one "data:" line carries it.
  return "id: " + std::to_string(e.id) + "\nevent: " + e.name + "\ndata: " + e.data + "\n\n";
}

}  // namespace web

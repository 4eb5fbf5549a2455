// Events with prioritised listeners, and the argument records the windows send.
// An event calls its listeners in order of priority (lower first; equal
// priorities in the order they were added). Adding a handler that is already
// registered on the event first removes the earlier registration. Listeners
// may be added or removed while the event is being notified: removals take
// effect at once, additions from the next notification on. Notifying does not
// allocate. Events belong to the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "ofVec.h"

enum ofEventOrder {
    OF_EVENT_ORDER_BEFORE_APP = 0,
    OF_EVENT_ORDER_APP = 100,
    OF_EVENT_ORDER_AFTER_APP = 200,
};

// ---- argument records ----
struct ofEventArgs {};

enum ofKeyEventType { OF_KEY_EVENT_PRESSED, OF_KEY_EVENT_RELEASED };
struct ofKeyEventArgs : ofEventArgs {
    ofKeyEventArgs() = default;
    ofKeyEventArgs(ofKeyEventType type, int key) : type(type), key(key) {}
    ofKeyEventType type = OF_KEY_EVENT_PRESSED;
    // 27 for escape, the character code for printable keys, OF_KEY_* otherwise.
    int key = 0;
};

enum ofMouseEventType {
    OF_MOUSE_EVENT_MOVED,
    OF_MOUSE_EVENT_DRAGGED,
    OF_MOUSE_EVENT_PRESSED,
    OF_MOUSE_EVENT_RELEASED,
    OF_MOUSE_EVENT_SCROLLED,
    OF_MOUSE_EVENT_ENTERED,
    OF_MOUSE_EVENT_EXITED,
};
struct ofMouseEventArgs : ofEventArgs {
    ofMouseEventArgs() = default;
    ofMouseEventArgs(ofMouseEventType type, float x, float y, int button = 0)
        : type(type), x(x), y(y), button(button) {}
    ofMouseEventType type = OF_MOUSE_EVENT_MOVED;
    float x = 0, y = 0;  // window pixels, y down from the top
    int button = 0;      // OF_MOUSE_BUTTON_*
    float scrollX = 0, scrollY = 0;
};

struct ofResizeEventArgs : ofEventArgs {
    ofResizeEventArgs() = default;
    ofResizeEventArgs(int width, int height) : width(width), height(height) {}
    int width = 0, height = 0;
};

// Files dropped on a window.
struct ofDragInfo {
    std::vector<std::string> files;
    ofVec2f position;
};

struct ofMessage {
    ofMessage() = default;
    explicit ofMessage(std::string message) : message(std::move(message)) {}
    std::string message;
};

// ---- key and button codes ----
constexpr int OF_KEY_BACKSPACE = 8;
constexpr int OF_KEY_TAB = 9;
constexpr int OF_KEY_RETURN = 13;
constexpr int OF_KEY_ESC = 27;
constexpr int OF_KEY_DEL = 127;
constexpr int OF_KEY_F1 = 0x101;  // F1 to F12 follow in order
constexpr int OF_KEY_LEFT = 0x164;
constexpr int OF_KEY_UP = 0x165;
constexpr int OF_KEY_RIGHT = 0x166;
constexpr int OF_KEY_DOWN = 0x167;
constexpr int OF_KEY_PAGE_UP = 0x168;
constexpr int OF_KEY_PAGE_DOWN = 0x169;
constexpr int OF_KEY_HOME = 0x16A;
constexpr int OF_KEY_END = 0x16B;
constexpr int OF_KEY_INSERT = 0x16C;
constexpr int OF_KEY_CONTROL = 0x200;
constexpr int OF_KEY_ALT = 0x400;
constexpr int OF_KEY_SHIFT = 0x800;
constexpr int OF_KEY_SUPER = 0x1000;

constexpr int OF_MOUSE_BUTTON_LEFT = 0;
constexpr int OF_MOUSE_BUTTON_MIDDLE = 1;
constexpr int OF_MOUSE_BUTTON_RIGHT = 2;

// ---- the event ----
namespace ofEventDetail {
// Identifies one handler (object and method, or a free function) so that a
// second registration can find and replace the first.
struct HandlerId {
    const void* object = nullptr;
    std::array<unsigned char, 32> method{};
    bool operator==(const HandlerId& o) const { return object == o.object && method == o.method; }
};

template <typename M>
HandlerId makeId(const void* object, M method) {
    static_assert(sizeof(M) <= 32, "handler pointer too large");
    HandlerId id;
    id.object = object;
    std::memcpy(id.method.data(), &method, sizeof(M));
    return id;
}
}  // namespace ofEventDetail

template <class T>
class ofEvent {
public:
    ofEvent() = default;
    // Listeners refer to objects, not to the event: a copied event starts empty.
    ofEvent(const ofEvent&) {}
    ofEvent& operator=(const ofEvent&) { return *this; }

    void add(const ofEventDetail::HandlerId& id, std::function<void(T&)> call, int priority) {
        remove(id);
        Listener listener{id, std::move(call), priority, true};
        if (notifying > 0) {
            pending.push_back(std::move(listener));
            return;
        }
        insertSorted(std::move(listener));
    }

    void remove(const ofEventDetail::HandlerId& id) {
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (it->id == id) {
                pending.erase(it);
                break;
            }
        for (size_t i = 0; i < listeners.size(); ++i) {
            if (!listeners[i].active || !(listeners[i].id == id)) continue;
            if (notifying > 0) {
                listeners[i].active = false;
                hasInactive = true;
            } else {
                listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }

    void notify(T& args) {
        ++notifying;
        for (size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i].active) listeners[i].call(args);
        if (--notifying == 0) settle();
    }

    // Registered and not removed, including those added during a notification.
    size_t size() const {
        size_t n = pending.size();
        for (const Listener& l : listeners) n += l.active ? 1 : 0;
        return n;
    }
    bool empty() const { return size() == 0; }
    void clear() {
        pending.clear();
        if (notifying > 0) {
            for (Listener& l : listeners) l.active = false;
            hasInactive = true;
        } else {
            listeners.clear();
        }
    }

private:
    struct Listener {
        ofEventDetail::HandlerId id;
        std::function<void(T&)> call;
        int priority;
        bool active;
    };

    void insertSorted(Listener&& listener) {
        auto at = listeners.begin();
        while (at != listeners.end() && at->priority <= listener.priority) ++at;
        listeners.insert(at, std::move(listener));
    }

    void settle() {
        if (hasInactive) {
            std::vector<Listener> kept;
            kept.reserve(listeners.size());
            for (Listener& l : listeners)
                if (l.active) kept.push_back(std::move(l));
            listeners.swap(kept);
            hasInactive = false;
        }
        if (!pending.empty()) {
            std::vector<Listener> added;
            added.swap(pending);
            for (Listener& l : added) insertSorted(std::move(l));
        }
    }

    std::vector<Listener> listeners;
    std::vector<Listener> pending;
    int notifying = 0;
    bool hasInactive = false;
};

// ---- registration ----
// The object may be of a class derived from the method's class.
template <class T, class O, class C>
void ofAddListener(ofEvent<T>& event, O* object, void (C::*method)(T&), int priority = OF_EVENT_ORDER_AFTER_APP) {
    C* target = object;
    event.add(ofEventDetail::makeId(target, method), [target, method](T& args) { (target->*method)(args); },
              priority);
}
template <class T, class O, class C>
void ofAddListener(ofEvent<T>& event, O* object, void (C::*method)(), int priority = OF_EVENT_ORDER_AFTER_APP) {
    C* target = object;
    event.add(ofEventDetail::makeId(target, method), [target, method](T&) { (target->*method)(); }, priority);
}
template <class T>
void ofAddListener(ofEvent<T>& event, void (*function)(T&), int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.add(ofEventDetail::makeId(nullptr, function), [function](T& args) { function(args); }, priority);
}

template <class T, class O, class C>
void ofRemoveListener(ofEvent<T>& event, O* object, void (C::*method)(T&), int = OF_EVENT_ORDER_AFTER_APP) {
    C* target = object;
    event.remove(ofEventDetail::makeId(target, method));
}
template <class T, class O, class C>
void ofRemoveListener(ofEvent<T>& event, O* object, void (C::*method)(), int = OF_EVENT_ORDER_AFTER_APP) {
    C* target = object;
    event.remove(ofEventDetail::makeId(target, method));
}
template <class T>
void ofRemoveListener(ofEvent<T>& event, void (*function)(T&), int = OF_EVENT_ORDER_AFTER_APP) {
    event.remove(ofEventDetail::makeId(nullptr, function));
}

template <class T>
void ofNotifyEvent(ofEvent<T>& event, T& args) {
    event.notify(args);
}

// ---- the events of one window ----
class ofCoreEvents {
public:
    ofEvent<ofEventArgs> setup;
    ofEvent<ofEventArgs> update;
    ofEvent<ofEventArgs> draw;
    ofEvent<ofEventArgs> exit;

    ofEvent<ofKeyEventArgs> keyPressed;
    ofEvent<ofKeyEventArgs> keyReleased;

    ofEvent<ofMouseEventArgs> mouseMoved;
    ofEvent<ofMouseEventArgs> mouseDragged;
    ofEvent<ofMouseEventArgs> mousePressed;
    ofEvent<ofMouseEventArgs> mouseReleased;
    ofEvent<ofMouseEventArgs> mouseScrolled;
    ofEvent<ofMouseEventArgs> mouseEntered;
    ofEvent<ofMouseEventArgs> mouseExited;

    ofEvent<ofResizeEventArgs> windowResized;
    ofEvent<ofDragInfo> fileDragEvent;
    ofEvent<ofMessage> messageEvent;

    void notifySetup();
    void notifyUpdate();
    void notifyDraw();
    void notifyExit();
    void notifyKeyPressed(int key);
    void notifyKeyReleased(int key);
    void notifyMouseMoved(float x, float y);
    void notifyMouseDragged(float x, float y, int button);
    void notifyMousePressed(float x, float y, int button);
    void notifyMouseReleased(float x, float y, int button);
    void notifyMouseScrolled(float x, float y, float scrollX, float scrollY);
    void notifyMouseEntered(float x, float y);
    void notifyMouseExited(float x, float y);
    void notifyWindowResized(int width, int height);
    void notifyDragEvent(ofDragInfo info);
    void notifyMessage(ofMessage message);

    // Frames drawn by this window so far (counted after each draw event).
    uint64_t getFrameNum() const { return frameNum; }

    // Where the mouse was last seen, and the buttons held.
    float getMouseX() const { return mouseX; }
    float getMouseY() const { return mouseY; }
    bool isMousePressed(int button) const;
    bool isKeyPressed(int key) const;

private:
    uint64_t frameNum = 0;
    float mouseX = 0, mouseY = 0;
    unsigned mouseButtons = 0;
    std::vector<int> keysDown;
};

// The window events' notifiers: they keep the mouse and key state the
// queries read, then call the listeners.
#include "ofEvents.h"

#include <algorithm>

// The arguments live on the stack for the length of the call, so a listener must not keep a
// reference to them.
void ofCoreEvents::notifySetup() {
    ofEventArgs args;
    setup.notify(args);
}

void ofCoreEvents::notifyUpdate() {
    ofEventArgs args;
    update.notify(args);
}

void ofCoreEvents::notifyDraw() {
    ofEventArgs args;
    draw.notify(args);
    // Counted after the listeners, so while a frame is being drawn the number covers only the
    // frames before it.
    ++frameNum;
}

void ofCoreEvents::notifyExit() {
    ofEventArgs args;
    exit.notify(args);
}

void ofCoreEvents::notifyKeyPressed(int key) {
    // A held key can be reported repeatedly; it is stored once. The state changes before the
    // listeners run, so isKeyPressed already answers true inside them.
    if (std::find(keysDown.begin(), keysDown.end(), key) == keysDown.end()) keysDown.push_back(key);
    ofKeyEventArgs args(OF_KEY_EVENT_PRESSED, key);
    keyPressed.notify(args);
}

void ofCoreEvents::notifyKeyReleased(int key) {
    // Removed before the listeners run, so a release handler sees the key as up.
    keysDown.erase(std::remove(keysDown.begin(), keysDown.end(), key), keysDown.end());
    ofKeyEventArgs args(OF_KEY_EVENT_RELEASED, key);
    keyReleased.notify(args);
}

bool ofCoreEvents::isKeyPressed(int key) const {
    return std::find(keysDown.begin(), keysDown.end(), key) != keysDown.end();
}

bool ofCoreEvents::isMousePressed(int button) const {
    // A negative button asks whether any button is down.
    if (button < 0) return mouseButtons != 0;
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
    // Button 2 tests the mask 4.
    return button < 32 && (mouseButtons & (1u << button)) != 0;
}

void ofCoreEvents::notifyMouseMoved(float x, float y) {
    mouseX = x;
    mouseY = y;
    ofMouseEventArgs args(OF_MOUSE_EVENT_MOVED, x, y);
    mouseMoved.notify(args);
}

void ofCoreEvents::notifyMouseDragged(float x, float y, int button) {
    mouseX = x;
    mouseY = y;
    ofMouseEventArgs args(OF_MOUSE_EVENT_DRAGGED, x, y, button);
    mouseDragged.notify(args);
}

void ofCoreEvents::notifyMousePressed(float x, float y, int button) {
    mouseX = x;
    mouseY = y;
    // Buttons outside 0 to 31 have no bit to hold them, but their listeners are still called.
    if (button >= 0 && button < 32) mouseButtons |= 1u << button;
    ofMouseEventArgs args(OF_MOUSE_EVENT_PRESSED, x, y, button);
    mousePressed.notify(args);
}

void ofCoreEvents::notifyMouseReleased(float x, float y, int button) {
    mouseX = x;
    mouseY = y;
    // Clears just this button's bit: with 0 and 1 down (mask 3), releasing 0 leaves 2.
    if (button >= 0 && button < 32) mouseButtons &= ~(1u << button);
    ofMouseEventArgs args(OF_MOUSE_EVENT_RELEASED, x, y, button);
    mouseReleased.notify(args);
}

void ofCoreEvents::notifyMouseScrolled(float x, float y, float scrollX, float scrollY) {
    // The stored mouse position is left alone; the coordinates reach only the listeners.
    ofMouseEventArgs args(OF_MOUSE_EVENT_SCROLLED, x, y);
    args.scrollX = scrollX;
    args.scrollY = scrollY;
    mouseScrolled.notify(args);
}

void ofCoreEvents::notifyMouseEntered(float x, float y) {
    mouseX = x;
    mouseY = y;
    ofMouseEventArgs args(OF_MOUSE_EVENT_ENTERED, x, y);
    mouseEntered.notify(args);
}

void ofCoreEvents::notifyMouseExited(float x, float y) {
    // The stored position stays at the last one inside the window.
    ofMouseEventArgs args(OF_MOUSE_EVENT_EXITED, x, y);
    mouseExited.notify(args);
}

void ofCoreEvents::notifyWindowResized(int width, int height) {
    ofResizeEventArgs args(width, height);
    windowResized.notify(args);
}

// Listeners share this function's own copy, so a change made by one is seen by the next but not by
// the caller.
void ofCoreEvents::notifyDragEvent(ofDragInfo info) { fileDragEvent.notify(info); }

void ofCoreEvents::notifyMessage(ofMessage message) { messageEvent.notify(message); }

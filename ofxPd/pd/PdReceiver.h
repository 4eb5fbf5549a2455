// What the engine sends back to subscribed names, and its console lines.
// Every callback does nothing unless overridden. They run inside the engine:
// on the thread that processes audio, or on the thread whose message or
// patch opening made the patch answer at once.
#pragma once

#include <string>

#include "PdTypes.h"

namespace pd {

class PdReceiver {
public:
    virtual ~PdReceiver() = default;

    // One whole line of console output, without its newline.
    virtual void print(const std::string& message) { (void)message; }

    virtual void receiveBang(const std::string& dest) { (void)dest; }
    virtual void receiveFloat(const std::string& dest, float value) {
        (void)dest;
        (void)value;
    }
    virtual void receiveSymbol(const std::string& dest, const std::string& symbol) {
        (void)dest;
        (void)symbol;
    }
    virtual void receiveList(const std::string& dest, const List& list) {
        (void)dest;
        (void)list;
    }
    virtual void receiveMessage(const std::string& dest, const std::string& msg, const List& list) {
        (void)dest;
        (void)msg;
        (void)list;
    }
};

}  // namespace pd

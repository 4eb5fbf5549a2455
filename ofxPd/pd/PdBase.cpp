#include "PdBase.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "ofLog.h"
#include "z_libpd.h"
#include "z_print_util.h"
#include "z_queued.h"
#include "g_canvas.h"
#include "s_stuff.h"

namespace pd {

namespace {

// The engine is one per process, so its callbacks reach one object: the
// PdBase that was initialised last.
PdBase* hookOwner = nullptr;
bool engineStarted = false;

// An embedded engine must not end the host process or reconfigure audio
// behind the host's back: a patch that asks is told no.
void refuseQuit(void*, t_floatarg) {
    post("Pd: quit ignored: the engine belongs to the program");
}
void refuseAudioDialog(void*, t_symbol*, int, t_atom*) {
    post("Pd: audio settings are the program's; audio-dialog ignored");
}

// The engine remembers the last canvas taken off its loading stack and
// sends it a loadbang after the next file it reads. Its $0 query leaves the
// patch there, so once that patch is closed, opening a file that holds no
// patch would send a loadbang to freed memory. An object that ignores
// loadbang takes that place after every open and close.
t_pd* lastPoppedSink = nullptr;

void ignoreLoadbang(void*, t_floatarg) {}

void forgetLastPopped() {
    if (!lastPoppedSink) return;
    pd_pushsym(lastPoppedSink);
    pd_popsym(lastPoppedSink);
}

void guardEngine() {
    t_class* sinkClass = class_new(gensym("pd-layer-loadbang-sink"), nullptr, nullptr, sizeof(t_pd), CLASS_PD, A_NULL);
    class_addmethod(sinkClass, reinterpret_cast<t_method>(ignoreLoadbang), gensym("loadbang"), A_DEFFLOAT, A_NULL);
    lastPoppedSink = pd_new(sinkClass);
    class_addmethod(glob_pdobject, reinterpret_cast<t_method>(refuseQuit), gensym("quit"), A_DEFFLOAT, A_NULL);
    class_addmethod(glob_pdobject, reinterpret_cast<t_method>(refuseQuit), gensym("verifyquit"), A_DEFFLOAT, A_NULL);
    class_addmethod(glob_pdobject, reinterpret_cast<t_method>(refuseAudioDialog), gensym("audio-dialog"), A_GIMME, A_NULL);
}

// A patch file is messages to "#N" (make a canvas, declare a structure),
// "#X" (the canvas being built) and "#A" (its newest array), whose canvases
// nest into one. Anything else is no patch and is refused unread by the
// engine: evaluated, its messages would run (random bytes end up as
// messages to whatever their words name), and a stray "#X restore" closes
// the patch early and leaves a canvas that nothing owns.
bool isPdPatch(const std::string& file, const std::string& folder) {
    t_binbuf* text = binbuf_new();
    bool sound = binbuf_read(text, file.c_str(), folder.c_str(), 0) == 0;
    const int count = binbuf_getnatom(text);
    const t_atom* atoms = binbuf_getvec(text);
    const auto word = [&](int i) { return i < count && atoms[i].a_type == A_SYMBOL ? atoms[i].a_w.w_symbol->s_name : ""; };
    int depth = 0;  // canvases open
    for (int start = 0; sound && start < count;) {
        int end = start;
        while (end < count && atoms[end].a_type != A_SEMI) ++end;
        if (end > start) {
            const std::string to = word(start), what = end > start + 1 ? word(start + 1) : "";
            if (to == "#N") {
                if (what == "canvas") ++depth;
                else sound = what == "struct";
            } else if (to == "#X" || to == "#A") {
                sound = depth >= 1;
                if (to == "#X" && (what == "restore" || what == "pop")) {
                    sound = depth >= 2;  // the patch itself closes only at the end
                    --depth;
                }
            } else {
                sound = false;
            }
        }
        start = end + 1;
    }
    binbuf_free(text);
    return sound && depth == 1;
}

std::vector<t_canvas*> topLevelCanvases() {
    std::vector<t_canvas*> canvases;
    for (t_canvas* c = pd_getcanvaslist(); c; c = c->gl_next) canvases.push_back(c);
    return canvases;
}

// Messages small enough are copied to the stack before sending, so a
// receiver that builds a new message while this one is delivered cannot
// move the atoms under the engine.
constexpr int stackAtoms = 32;

int sendList(const char* dest, const char* selector, const std::vector<t_atom>& atoms) {
    int n = static_cast<int>(atoms.size());
    t_atom local[stackAtoms];
    std::vector<t_atom> heap;
    t_atom* argv = local;
    if (n > stackAtoms) {
        heap = atoms;
        argv = heap.data();
    } else {
        std::copy(atoms.begin(), atoms.end(), local);
    }
    return selector ? libpd_message(dest, selector, n, argv) : libpd_list(dest, n, argv);
}

void toList(int argc, const t_atom* argv, List& list) {
    for (int i = 0; i < argc; ++i) {
        if (argv[i].a_type == A_FLOAT) list.addFloat(argv[i].a_w.w_float);
        else if (argv[i].a_type == A_SYMBOL) list.addSymbol(argv[i].a_w.w_symbol->s_name);
    }
}

}  // namespace

struct PdBase::MessageBuffer {
    std::vector<t_atom> atoms;
    bool startedBeforeInit = false;
};

// C callbacks of the engine, forwarded to the current owner.
struct EngineHooks {
    static void print(const char* s) {
        if (hookOwner) hookOwner->dispatchPrint(s);
    }
    static void bang(const char* dest) {
        if (hookOwner) hookOwner->dispatchBang(dest);
    }
    static void floatValue(const char* dest, float value) {
        if (hookOwner) hookOwner->dispatchFloat(dest, value);
    }
    static void symbol(const char* dest, const char* s) {
        if (hookOwner) hookOwner->dispatchSymbol(dest, s);
    }
    static void list(const char* dest, int argc, t_atom* argv) {
        if (hookOwner) hookOwner->dispatchList(dest, argc, argv);
    }
    static void message(const char* dest, const char* msg, int argc, t_atom* argv) {
        if (hookOwner) hookOwner->dispatchMessage(dest, msg, argc, argv);
    }

    // The engine hands console output over in pieces (a word, a space, the
    // newline); the concatenator joins them into lines before print sees them.
    static void install(bool queued) {
        libpd_set_concatenated_printhook(&EngineHooks::print);
        if (queued) {
            libpd_set_queued_printhook(libpd_print_concatenator);
            libpd_set_queued_banghook(&EngineHooks::bang);
            libpd_set_queued_floathook(&EngineHooks::floatValue);
            libpd_set_queued_symbolhook(&EngineHooks::symbol);
            libpd_set_queued_listhook(&EngineHooks::list);
            libpd_set_queued_messagehook(&EngineHooks::message);
        } else {
            libpd_set_printhook(libpd_print_concatenator);
            libpd_set_banghook(&EngineHooks::bang);
            libpd_set_floathook(&EngineHooks::floatValue);
            libpd_set_symbolhook(&EngineHooks::symbol);
            libpd_set_listhook(&EngineHooks::list);
            libpd_set_messagehook(&EngineHooks::message);
        }
    }

    // The engine copies the print hook into its instance when it starts;
    // a hook set later must be copied by hand.
    static void applyPrintHook() {
        if (engineStarted) STUFF->st_printhook = sys_printhook;
    }
};

std::string List::toString() const {
    std::string out;
    char number[32];
    for (const Atom& atom : atoms_) {
        if (!out.empty()) out += ' ';
        if (atom.type == Atom::Type::Symbol) {
            out += atom.symbol;
        } else {
            std::snprintf(number, sizeof number, "%g", atom.value);
            out += number;
        }
    }
    return out;
}

PdBase::PdBase() : message_(std::make_unique<MessageBuffer>()) {
    message_->atoms.reserve(stackAtoms);
}

PdBase::~PdBase() {
    release();
}

void PdBase::release() {
    PdBase::clear();
    if (hookOwner == this) hookOwner = nullptr;
    inited_ = false;
}

bool PdBase::init(int numInChannels, int numOutChannels, int sampleRate, bool queued) {
    if (numInChannels < 0 || numOutChannels < 0 || sampleRate <= 0) {
        ofLogError("Pd") << "could not init: " << numInChannels << " inputs, " << numOutChannels
                         << " outputs at " << sampleRate << " Hz";
        return false;
    }
    // Every binding of a name calls the same hook, so only the owner's
    // names are bound: the one it takes over from keeps them for later.
    if (hookOwner && hookOwner != this) hookOwner->bindSubscriptions(false);
    hookOwner = this;
    EngineHooks::install(queued);
    if (!engineStarted || queued) {
        // Starting twice is refused by the engine itself (-1); the queued
        // start also makes its ring buffers, which a later queued init needs.
        int result = queued ? libpd_queued_init() : libpd_init();
        if (result != 0 && result != -1) {
            ofLogError("Pd") << "could not init";
            hookOwner = nullptr;
            return false;
        }
        if (!engineStarted) guardEngine();
        engineStarted = true;
    }
    EngineHooks::install(queued);
    EngineHooks::applyPrintHook();
    queued_ = queued;
    inited_ = true;
    bindSubscriptions(true);
    return restartAudio(numInChannels, numOutChannels, sampleRate);
}

bool PdBase::restartAudio(int numInChannels, int numOutChannels, int sampleRate) {
    if (libpd_init_audio(numInChannels, numOutChannels, sampleRate) != 0) {
        ofLogError("Pd") << "could not init audio";
        return false;
    }
    inChannels_ = numInChannels;
    outChannels_ = numOutChannels;
    sampleRate_ = sampleRate;
    // The engine rebuilds its signal graph with the new buffers; asking for
    // the kept state again also covers a restart while DSP was switching.
    if (dspOn_) computeAudio(true);
    return true;
}

void PdBase::clear() {
    // Receivers first: closing a patch may make it print or send, and the
    // receiver may already be half destroyed when this runs from a destructor.
    receivers_.clear();
    if (inited_) {
        for (void* handle : openPatches_) libpd_closefile(handle);
        if (!openPatches_.empty()) forgetLastPopped();
        bindSubscriptions(false);
        if (dspOn_ && hookOwner == this) computeAudio(false);
    }
    openPatches_.clear();
    subscriptions_.clear();
    messageInProgress_ = false;
    message_->atoms.clear();
}

bool PdBase::engineReady(const char* what) const {
    if (inited_) return true;
    ofLogVerbose("Pd") << what << ": the engine is not started";
    return false;
}

void PdBase::addToSearchPath(const std::string& folder) {
    if (!engineReady("addToSearchPath")) return;
    libpd_add_to_search_path(folder.c_str());
}

void PdBase::clearSearchPath() {
    if (!engineReady("clearSearchPath")) return;
    libpd_clear_search_path();
}

Patch PdBase::openPatch(const std::string& file, const std::string& folder) {
    std::filesystem::path full = std::filesystem::path(folder) / file;
    if (!inited_) {
        ofLogError("Pd") << "could not open patch \"" << full.string() << "\": the engine is not started";
        return Patch();
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) {
        ofLogError("Pd") << "could not open patch \"" << full.string() << "\": no such file";
        return Patch();
    }
    if (!isPdPatch(file, folder)) {
        ofLogError("Pd") << "could not open patch \"" << full.string()
                         << "\": unreadable, or no Pd patch in it; nothing of it was run";
        return Patch();
    }
    const std::vector<t_canvas*> before = topLevelCanvases();
    void* handle = libpd_openfile(file.c_str(), folder.c_str());
    if (!handle) {
        // Whatever the failed open built goes, so a reset cannot add another copy.
        for (t_canvas* canvas : topLevelCanvases())
            if (std::find(before.begin(), before.end(), canvas) == before.end()) pd_free(&canvas->gl_pd);
        forgetLastPopped();
        ofLogError("Pd") << "could not open patch \"" << full.string() << "\": unreadable, or no Pd patch in it";
        return Patch();
    }
    openPatches_.push_back(handle);
    int dollarZero = libpd_getdollarzero(handle);
    forgetLastPopped();
    return Patch(handle, dollarZero, file, folder);
}

void PdBase::closePatch(Patch& patch) {
    if (!patch.isValid()) return;
    auto it = std::find(openPatches_.begin(), openPatches_.end(), patch.handle());
    if (it == openPatches_.end() || !inited_) {
        // A copy of a handle that was already closed: the engine object is gone.
        ofLogWarning("Pd") << "closePatch: \"" << patch.filename() << "\" is not open";
        patch.clear();
        return;
    }
    openPatches_.erase(it);
    libpd_closefile(patch.handle());
    forgetLastPopped();
    patch.clear();
}

void PdBase::computeAudio(bool state) {
    if (!engineReady("computeAudio")) return;
    // A message of its own, so that a message being built is left intact.
    t_atom on;
    SETFLOAT(&on, state ? 1.0f : 0.0f);
    libpd_message("pd", "dsp", 1, &on);
    dspOn_ = state;
}

bool PdBase::processFloat(int ticks, const float* inBuffer, float* outBuffer) {
    if (!inited_ || ticks < 0) return false;
    return libpd_process_float(ticks, inBuffer, outBuffer) == 0;
}

int PdBase::blockSize() {
    return libpd_blocksize();
}

void PdBase::bindSubscriptions(bool bound) {
    for (Subscription& s : subscriptions_) {
        if (bound && !s.binding) s.binding = libpd_bind(s.name.c_str());
        if (!bound && s.binding) {
            libpd_unbind(s.binding);
            s.binding = nullptr;
        }
    }
}

void PdBase::subscribe(const std::string& name) {
    if (!engineReady("subscribe")) return;
    if (isSubscribed(name)) return;
    subscriptions_.push_back({name, hookOwner == this ? libpd_bind(name.c_str()) : nullptr});
}

void PdBase::unsubscribe(const std::string& name) {
    auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                           [&](const Subscription& s) { return s.name == name; });
    if (it == subscriptions_.end()) return;
    if (it->binding) libpd_unbind(it->binding);
    subscriptions_.erase(it);
}

bool PdBase::isSubscribed(const std::string& name) const {
    return std::any_of(subscriptions_.begin(), subscriptions_.end(),
                       [&](const Subscription& s) { return s.name == name; });
}

void PdBase::unsubscribeAll() {
    bindSubscriptions(false);
    subscriptions_.clear();
}

bool PdBase::exists(const std::string& name) {
    if (!inited_) return false;
    return libpd_exists(name.c_str()) != 0;
}

void PdBase::addReceiver(PdReceiver& receiver) {
    if (std::find(receivers_.begin(), receivers_.end(), &receiver) == receivers_.end())
        receivers_.push_back(&receiver);
}

void PdBase::removeReceiver(PdReceiver& receiver) {
    receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), &receiver), receivers_.end());
}

void PdBase::clearReceivers() {
    receivers_.clear();
}

void PdBase::receiveMessages() {
    if (inited_ && queued_) libpd_queued_receive_pd_messages();
}

void PdBase::sendBang(const std::string& dest) {
    if (!engineReady("sendBang")) return;
    if (libpd_bang(dest.c_str()) != 0) ofLogVerbose("Pd") << "no receiver named \"" << dest << "\"";
}

void PdBase::sendFloat(const std::string& dest, float value) {
    if (!engineReady("sendFloat")) return;
    if (libpd_float(dest.c_str(), value) != 0) ofLogVerbose("Pd") << "no receiver named \"" << dest << "\"";
}

void PdBase::sendSymbol(const std::string& dest, const std::string& symbol) {
    if (!engineReady("sendSymbol")) return;
    if (libpd_symbol(dest.c_str(), symbol.c_str()) != 0)
        ofLogVerbose("Pd") << "no receiver named \"" << dest << "\"";
}

void PdBase::startMessage() {
    if (messageInProgress_) {
        std::cerr << "Pd: startMessage refused: a message is already in progress; finish it first" << std::endl;
        return;
    }
    messageInProgress_ = true;
    message_->atoms.clear();
    message_->startedBeforeInit = !inited_;
}

void PdBase::addFloat(float value) {
    if (!messageInProgress_) {
        std::cerr << "Pd: addFloat refused: no message in progress; call startMessage first" << std::endl;
        return;
    }
    t_atom atom;
    SETFLOAT(&atom, value);
    message_->atoms.push_back(atom);
}

void PdBase::addSymbol(const std::string& symbol) {
    if (!messageInProgress_) {
        std::cerr << "Pd: addSymbol refused: no message in progress; call startMessage first" << std::endl;
        return;
    }
    t_atom atom;
    // Symbols live in the engine's table, which exists only once it started;
    // a message begun before that is dropped at its finish anyway.
    if (inited_ && !message_->startedBeforeInit) SETSYMBOL(&atom, gensym(symbol.c_str()));
    else SETFLOAT(&atom, 0.0f);
    message_->atoms.push_back(atom);
}

void PdBase::finishList(const std::string& dest) {
    if (!messageInProgress_) {
        std::cerr << "Pd: finishList refused: no message in progress; call startMessage first" << std::endl;
        return;
    }
    messageInProgress_ = false;
    if (!inited_ || message_->startedBeforeInit) {
        ofLogVerbose("Pd") << "list to \"" << dest << "\" dropped: the engine is not started";
        return;
    }
    if (sendList(dest.c_str(), nullptr, message_->atoms) != 0) ofLogVerbose("Pd") << "no receiver named \"" << dest << "\"";
}

void PdBase::finishMessage(const std::string& dest, const std::string& msg) {
    if (!messageInProgress_) {
        std::cerr << "Pd: finishMessage refused: no message in progress; call startMessage first" << std::endl;
        return;
    }
    messageInProgress_ = false;
    if (!inited_ || message_->startedBeforeInit) {
        ofLogVerbose("Pd") << "message to \"" << dest << "\" dropped: the engine is not started";
        return;
    }
    if (sendList(dest.c_str(), msg.c_str(), message_->atoms) != 0) ofLogVerbose("Pd") << "no receiver named \"" << dest << "\"";
}

// By index: a receiver may add or remove receivers while it is called.
// Names of up to 15 characters fit std::string's inline storage, so the
// float, bang and symbol paths do not allocate on the audio thread.
void PdBase::dispatchPrint(const char* line) {
    std::string text(line);
    for (size_t i = 0; i < receivers_.size(); ++i) receivers_[i]->print(text);
}

void PdBase::dispatchBang(const char* dest) {
    std::string name(dest);
    for (size_t i = 0; i < receivers_.size(); ++i) receivers_[i]->receiveBang(name);
}

void PdBase::dispatchFloat(const char* dest, float value) {
    std::string name(dest);
    for (size_t i = 0; i < receivers_.size(); ++i) receivers_[i]->receiveFloat(name, value);
}

void PdBase::dispatchSymbol(const char* dest, const char* symbol) {
    std::string name(dest);
    std::string text(symbol);
    for (size_t i = 0; i < receivers_.size(); ++i) receivers_[i]->receiveSymbol(name, text);
}

void PdBase::dispatchList(const char* dest, int argc, void* argv) {
    if (receivers_.empty()) return;
    std::string name(dest);
    List list;
    toList(argc, static_cast<const t_atom*>(argv), list);
    for (size_t i = 0; i < receivers_.size(); ++i) receivers_[i]->receiveList(name, list);
}

void PdBase::dispatchMessage(const char* dest, const char* msg, int argc, void* argv) {
    if (receivers_.empty()) return;
    std::string name(dest);
    std::string selector(msg);
    List list;
    toList(argc, static_cast<const t_atom*>(argv), list);
    for (size_t i = 0; i < receivers_.size(); ++i) receivers_[i]->receiveMessage(name, selector, list);
}

}  // namespace pd

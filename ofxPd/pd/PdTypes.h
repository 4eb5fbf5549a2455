// Value types of our Pd layer: the handle of an open patch and a list of
// atoms as the engine hands lists and messages back.
#pragma once

#include <string>
#include <vector>

namespace pd {

// A handle on a patch the engine has open. Copies share the same engine
// object; PdBase::closePatch clears the copy it is given and refuses handles
// it did not open or has already closed.
class Patch {
public:
    Patch() = default;
    Patch(void* handle, int dollarZero, const std::string& filename, const std::string& folder)
        : handle_(handle), dollarZero_(dollarZero), filename_(filename), folder_(folder) {}

    bool isValid() const { return handle_ != nullptr; }
    void* handle() const { return handle_; }
    int dollarZero() const { return dollarZero_; }
    const std::string& filename() const { return filename_; }  // file name alone
    const std::string& path() const { return folder_; }        // the folder it was opened from
    const std::string& folder() const { return folder_; }

    // Forgets the engine object; the patch itself stays open.
    void clear() {
        handle_ = nullptr;
        dollarZero_ = 0;
        filename_.clear();
        folder_.clear();
    }

private:
    void* handle_ = nullptr;
    int dollarZero_ = 0;
    std::string filename_;
    std::string folder_;
};

// One element of a list: a float or a symbol.
struct Atom {
    enum class Type { Float, Symbol };
    Type type = Type::Float;
    float value = 0.0f;
    std::string symbol;
};

// A list as it came from the engine.
class List {
public:
    int len() const { return static_cast<int>(atoms_.size()); }
    bool isFloat(int index) const { return valid(index) && atoms_[index].type == Atom::Type::Float; }
    bool isSymbol(int index) const { return valid(index) && atoms_[index].type == Atom::Type::Symbol; }
    // 0 and "" outside the list or for an atom of the other type.
    float getFloat(int index) const { return isFloat(index) ? atoms_[index].value : 0.0f; }
    std::string getSymbol(int index) const { return isSymbol(index) ? atoms_[index].symbol : std::string(); }
    const std::vector<Atom>& atoms() const { return atoms_; }

    void addFloat(float value) { atoms_.push_back({Atom::Type::Float, value, {}}); }
    void addSymbol(const std::string& symbol) { atoms_.push_back({Atom::Type::Symbol, 0.0f, symbol}); }
    void clear() { atoms_.clear(); }

    // Atoms separated by spaces, floats in Pd's own short form ("1", "0.2").
    std::string toString() const;

private:
    bool valid(int index) const { return index >= 0 && index < len(); }
    std::vector<Atom> atoms_;
};

}  // namespace pd

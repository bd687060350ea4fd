#pragma once
// Every saved-content key given one print while a OneKeyPrint lives (when asked for): the modified flag must then
// tell keys apart by their texts alone. Set before the document or window under test takes a print, so that no print
// of the other function is compared with one of this.
#include "document/DocumentSnapshot.h"

namespace test_support {

class OneKeyPrint {
public:
    explicit OneKeyPrint(bool active) {
        if (active)
            replaced_ = tarvelo::replaceKeyPrintFunction([](std::string_view) { return tarvelo::KeyPrint{1, 2}; });
    }
    ~OneKeyPrint() {
        if (replaced_)
            tarvelo::replaceKeyPrintFunction(replaced_);
    }
    OneKeyPrint(const OneKeyPrint &) = delete;
    OneKeyPrint &operator=(const OneKeyPrint &) = delete;

private:
    tarvelo::KeyPrintFunction replaced_ = nullptr;
};

} // namespace test_support

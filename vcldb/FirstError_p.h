// Runs every step of a notification even when one of them raises, and keeps the first
// error for the caller to raise once all steps have run: one control that cannot show a
// record must not keep the others on the record before.
#pragma once

#include <exception>
#include <utility>

namespace vcl {

class TFirstError {
public:
    template <class Step>
    void Run(Step&& step) noexcept {
        try {
            step();
        } catch (...) {
            Keep(std::current_exception());
        }
    }
    void Keep(std::exception_ptr error) noexcept {
        if (!FError) FError = std::move(error);
    }
    std::exception_ptr Take() noexcept { return std::exchange(FError, nullptr); }
    // Raises the first error kept, if any.
    void Raise() {
        if (FError) std::rethrow_exception(Take());
    }

private:
    std::exception_ptr FError;
};

}  // namespace vcl

#pragma once
// The failures the program raises. Every part may throw these; the message
// loop's idle pass and the window's message dispatch catch them and hand them
// to the application's default exception display. The message is the fixed
// text the user is shown; the cause, where the machine gave one, is what it
// said about the failing call, and goes to standard error beside the message.

#include <stdexcept>
#include <string>
#include <utility>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, std::string cause = {})
        : std::runtime_error(message), cause_(std::move(cause))
    {
    }
    std::string Message() const { return what(); }
    const std::string& Cause() const { return cause_; }

private:
    std::string cause_;
};

// The silent failure: the default exception display shows nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

class EInvalidOperation : public Exception {
    using Exception::Exception;
};

class EDXDrawError : public Exception {
    using Exception::Exception;
};

class EDirectDrawError : public Exception {
    using Exception::Exception;
};

class EDirectDrawSurfaceError : public Exception {
    using Exception::Exception;
};

class EPictureCollectionError : public Exception {
    using Exception::Exception;
};

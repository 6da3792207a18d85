#pragma once
// The failures the program raises. Every part may throw these; the message
// loop's idle pass and the window's message dispatch catch them and hand them
// to the application's default exception display.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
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

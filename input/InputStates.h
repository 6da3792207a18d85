#pragma once
// The input states: what one poll of TDXInput yields and what the tick tests.
// TDXInput builds these sets on every PollStates; TForm1::DXTimer1Timer reads
// the visible set right after and tests the four directions.

#include <cstdint>
#include <initializer_list>

namespace input {

// Numbered 0 ... 35 in this order; button n is member n + 3.
enum TInputState : std::uint8_t {
    inUp,
    inDown,
    inLeft,
    inRight,
    inButton1,
    inButton2,
    inButton3,
    inButton4,
    inButton5,
    inButton6,
    inButton7,
    inButton8,
    inButton9,
    inButton10,
    inButton11,
    inButton12,
    inButton13,
    inButton14,
    inButton15,
    inButton16,
    inButton17,
    inButton18,
    inButton19,
    inButton20,
    inButton21,
    inButton22,
    inButton23,
    inButton24,
    inButton25,
    inButton26,
    inButton27,
    inButton28,
    inButton29,
    inButton30,
    inButton31,
    inButton32,
};

inline constexpr int InputStateCount = 36;

// The state of joystick button n (1 ... 32).
constexpr TInputState ButtonState(int n) { return static_cast<TInputState>(inButton1 + n - 1); }

// A set of input states held as 36 bits: member n is bit n.
class TInputStates {
public:
    static constexpr std::uint64_t AllBits = (std::uint64_t{1} << InputStateCount) - 1;

    constexpr TInputStates() = default;
    constexpr TInputStates(std::initializer_list<TInputState> states)
    {
        for (TInputState s : states)
            Include(s);
    }
    static constexpr TInputStates FromBits(std::uint64_t bits)
    {
        TInputStates set;
        set.bits_ = bits & AllBits;
        return set;
    }

    constexpr std::uint64_t Bits() const { return bits_; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool Contains(TInputState s) const { return (bits_ >> s) & 1; }
    constexpr void Include(TInputState s) { bits_ |= Bit(s); }
    constexpr void Exclude(TInputState s) { bits_ &= ~Bit(s); }
    constexpr void Clear() { bits_ = 0; }

    friend constexpr TInputStates operator|(TInputStates a, TInputStates b)
    {
        return FromBits(a.bits_ | b.bits_);
    }
    friend constexpr TInputStates operator&(TInputStates a, TInputStates b)
    {
        return FromBits(a.bits_ & b.bits_);
    }
    // The members of a that are not in b.
    friend constexpr TInputStates operator-(TInputStates a, TInputStates b)
    {
        return FromBits(a.bits_ & ~b.bits_);
    }
    constexpr TInputStates& operator|=(TInputStates b)
    {
        bits_ |= b.bits_;
        return *this;
    }
    friend constexpr bool operator==(TInputStates, TInputStates) = default;

private:
    static constexpr std::uint64_t Bit(TInputState s) { return std::uint64_t{1} << s; }
    std::uint64_t bits_ = 0;
};

} // namespace input

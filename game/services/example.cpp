// The question-and-answer script. Operations called by name write their answer to the debug log,
// since an operation by name has no result.
#include "game/services/example.h"

#include <charconv>
#include <cstdint>
#include <sstream>
#include <vector>

#include "engine/platform/log.h"

namespace game {

namespace {

// Answers fixed questions, does wrapped 32-bit arithmetic and writes results to the log. The
// answer functions share one exact-match helper, and the arithmetic is done in 64 bits before wrap
// cuts it to int. A number function called by name gets its arguments as one text: readInts splits
// it, the count is checked, and only then does the function run and its result get logged. Start
// works out speed from distance and time and logs it with some of the constant functions. The
// answer and number functions are static and keep no state between calls.
std::string answer(const std::string& q, const char* question, const char* yes, const char* no) {
    // The std::string on the left makes this compare characters and not pointers. Case counts, so
    // "hi" does not match "Hi".
    return q == question ? yes : no;
}

// Two's complement wrap, as the original 32-bit arithmetic does.
int wrap(std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))); }

// Appends one int for each word separated by whitespace. Blank text returns true with nothing
// appended, so callers must check the count too. After a failure out keeps the numbers read before
// the bad word: "2 x" returns false and leaves 2 in it.
bool readInts(const std::string& text, std::vector<int>& out) {
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        int v = 0;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // Both tests are needed. from_chars stops at the first character that does not fit, so
        // "12a" gives 12 without an error and only the end pointer shows the leftover.
        // "3000000000" is out of range and "+5" has a sign that from_chars does not take; both set
        // ec.
        if (ec != std::errc() || p != w.data() + w.size()) return false;
        out.push_back(v);
    }
    return true;
}

}  // namespace

std::string Example::FunctionGiveAnswer(const std::string& q) { return answer(q, "Hi", "Hi", "No Answer Available"); }
std::string Example::FunctionGiveAnswer2(const std::string& q) { return answer(q, "hello", "hello", "No Answer Available"); }
std::string Example::FunctionGiveAnswer3(const std::string& q) { return answer(q, "How are you", "Fine", "No Answe Available"); }
std::string Example::FunctionGiveAnswer4(const std::string& q) { return answer(q, "Whare are you", "on the way", "No Answer Avalible"); }
std::string Example::FunctionGiveAnswer5(const std::string& q) { return answer(q, "What is time now", "12:30 PM", "No Answer avalible"); }
std::string Example::FunctionGiveAnswer6(const std::string& q) { return answer(q, "Add 2+2", "4", "Answer Not Avilable "); }
// The trailing space belongs to the question, here and in the next function; the same words
// without it get the no-answer text.
std::string Example::FunctinGiveAnswer7(const std::string& q) { return answer(q, "whare are you ", "At office", "No Answer Avalible"); }
std::string Example::FunctionGiveanswer8(const std::string& q) { return answer(q, "what abut you ", "I am also good ", "Not Answer Avalible"); }

// One operand is widened first, so the sum itself cannot overflow: 2147483647 + 1 is 2147483648 in
// 64 bits, and wrap turns it into -2147483648.
int Example::FunctionAddTwoNumber(int a, int b) { return wrap(std::int64_t(a) + b); }
int Example::FunctionAddThreeNumber(int a, int b, int c) { return wrap(std::int64_t(a) + b + c); }
// Divides a by b: 7 and 2 give 3, -7 and 2 give -3.
int Example::FunctionAddNumber(int a, int b) {
    // Integer division by zero is undefined in C++, so it has to be caught before the division.
    if (b == 0) {
        engine::Log::warn("Example.FunctionAddNumber: division by zero gives 0");
        return 0;
    }
    return wrap(std::int64_t(a) / b);  // truncates toward zero; INT_MIN / -1 wraps
}
// This overload subtracts its first number from the sum of the other two: 1, 2, 3 give 2 + 3 - 1 =
// 4.
int Example::FunctionAddNumber(int a, int b, int c) { return wrap(std::int64_t(b) + c - a); }
// The second number is the one subtracted: 1, 2, 3, 4 give 1 + 3 + 4 - 2 = 6.
int Example::FunctionAddnumber(int a, int b, int c, int d) { return wrap(std::int64_t(a) + c + d - b); }
int Example::FunctionAddNumbers(int a, int c) { return wrap(std::int64_t(a) + c); }
int Example::FunctionAddNumbers2(int d, int a) { return wrap(std::int64_t(d) - a); }
// The product of two ints is at most 2^62 in size, which fits in 64 bits, so digits can be lost
// only in wrap.
int Example::FunctionAddNumber3(int a, int b) { return wrap(std::int64_t(a) * b); }
// The first argument is both the divisor and the addend: g = 2 and f = 7 give 2 + 7 / 2 = 5.
int Example::FunctionAddNumber5(int g, int f) {
    if (g == 0) {
        engine::Log::warn("Example.FunctionAddNumber5: division by zero gives 0");
        return 0;
    }
    // Dividing in 64 bits keeps INT_MIN / -1 defined: it is 2147483648, and adding g = -1 gives
    // 2147483647.
    return wrap(std::int64_t(g) + std::int64_t(f) / g);
}

// to_chars without a precision gives the shortest text that reads back as the same float, where
// std::to_string would print 45.500000 for 45.5.
std::string Example::speedText(float v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("?");
}

void Example::Start() {
    // A float division, so a time of 0 does not stop the program: it gives infinity, or
    // not-a-number when distance is 0 as well. Not-a-number fails both comparisons below.
    speed = distance / time;
    // The limits themselves are accepted: 140 over 2 is 70 and logs only the travelling line.
    if (speed > 70 || speed < 40) engine::Log::info("you are Braking law");
    engine::Log::info("you are travelling at " + speedText(speed) + "MPH.");
    engine::Log::info("Return Type Function  " + std::to_string(Function11()));
    engine::Log::info("Return Type Function " + Function12());
    engine::Log::info("Retun Type Function " + std::to_string(Function13()));
    engine::Log::info("Retun Type Function " + Function14());
    engine::Log::info("Retun Type Function " + std::to_string(Function15()));
    engine::Log::info("Retun Type  Function " + Function16());
    engine::Log::info("Retun Type Function " + std::to_string(Function17()));
    engine::Log::info("Retun Type Function " + Function18());
}

namespace {

using Answer = std::string (*)(const std::string&);

// Registers a number function under name. The wrapper turns the text argument into ints and hands
// them to fn as a vector; the object pointer stays unused because the functions are static.
template <class F>
void addIntOp(engine::TypeBuilder<Example>& t, const char* name, std::size_t arity, F fn) {
    // name is captured as a bare pointer, so it must outlive the registered operation; the callers
    // below pass string literals.
    t.rawOp(name, engine::ArgKind::Text, true, [name, arity, fn](Example*, const engine::OpArg& a) {
        std::vector<int> v;
        // fn indexes the vector without checking, so the count must be right before it runs. For
        // an arity of 2, "4 5" passes, while "4 5 6" and "4 x" end in the warning.
        if (!readInts(a.text, v) || v.size() != arity) {
            engine::Log::warn(std::string("Example.") + name + " needs " + std::to_string(arity) + " whole numbers, got \"" + a.text + "\"");
            return;
        }
        engine::Log::debug(std::string(name) + "(" + a.text + ") = " + std::to_string(fn(v)));
    });
}

}  // namespace

// Registers the fields and functions by name. Text arguments are taken apart here, so the
// functions themselves stay plain C++ calls.
ZV_TYPE(Example, engine::Behaviour) {
    t.field("speed", &Example::speed);
    t.field("distance", &Example::distance);
    t.field("time", &Example::time);
    const std::pair<const char*, Answer> answers[] = {
        {"FunctionGiveAnswer", &Example::FunctionGiveAnswer},   {"FunctionGiveAnswer2", &Example::FunctionGiveAnswer2},
        {"FunctionGiveAnswer3", &Example::FunctionGiveAnswer3}, {"FunctionGiveAnswer4", &Example::FunctionGiveAnswer4},
        {"FunctionGiveAnswer5", &Example::FunctionGiveAnswer5}, {"FunctionGiveAnswer6", &Example::FunctionGiveAnswer6},
        {"FunctinGiveAnswer7", &Example::FunctinGiveAnswer7},   {"FunctionGiveanswer8", &Example::FunctionGiveanswer8},
    };
    for (const auto& [name, fn] : answers) {
        // The captures copy both pointers, since the answers table is local and gone once
        // registration ends; references to it would dangle.
        t.rawOp(name, engine::ArgKind::Text, true, [name = name, fn = fn](Example*, const engine::OpArg& a) {
            engine::Log::debug(std::string(name) + "(\"" + a.text + "\") = \"" + fn(a.text) + "\"");
        });
    }
    addIntOp(t, "FunctionAddTwoNumber", 2, [](const std::vector<int>& v) { return Example::FunctionAddTwoNumber(v[0], v[1]); });
    addIntOp(t, "FunctionAddThreeNumber", 3, [](const std::vector<int>& v) { return Example::FunctionAddThreeNumber(v[0], v[1], v[2]); });
    // Two overloads share the name: two numbers divide, three give b + c - a.
    t.rawOp("FunctionAddNumber", engine::ArgKind::Text, true, [](Example*, const engine::OpArg& a) {
        // addIntOp accepts one fixed count, so this operation does its own parsing to allow two.
        std::vector<int> v;
        if (!readInts(a.text, v) || (v.size() != 2 && v.size() != 3)) {
            engine::Log::warn("Example.FunctionAddNumber needs 2 or 3 whole numbers, got \"" + a.text + "\"");
            return;
        }
        // The count picks the overload: "7 2" gives 7 / 2 = 3, "7 2 3" gives 2 + 3 - 7 = -2.
        const int r = v.size() == 2 ? Example::FunctionAddNumber(v[0], v[1]) : Example::FunctionAddNumber(v[0], v[1], v[2]);
        engine::Log::debug("FunctionAddNumber(" + a.text + ") = " + std::to_string(r));
    });
    // Differs from the operation above by the case of one letter, yet takes four numbers and does
    // a different sum.
    addIntOp(t, "FunctionAddnumber", 4, [](const std::vector<int>& v) { return Example::FunctionAddnumber(v[0], v[1], v[2], v[3]); });
    addIntOp(t, "FunctionAddNumbers", 2, [](const std::vector<int>& v) { return Example::FunctionAddNumbers(v[0], v[1]); });
    // Words are passed on in the order written, so "5 3" gives 5 - 3 = 2.
    addIntOp(t, "FunctionAddNumbers2", 2, [](const std::vector<int>& v) { return Example::FunctionAddNumbers2(v[0], v[1]); });
    addIntOp(t, "FunctionAddNumber3", 2, [](const std::vector<int>& v) { return Example::FunctionAddNumber3(v[0], v[1]); });
    // The divisor comes first: "2 7" gives 2 + 7 / 2 = 5.
    addIntOp(t, "FunctionAddNumber5", 2, [](const std::vector<int>& v) { return Example::FunctionAddNumber5(v[0], v[1]); });
    // Function1 to Function10 have empty bodies, so running them changes nothing.
    t.staticOp("Function1", &Example::Function1);
    t.staticOp("Function2", &Example::Function2);
    t.staticOp("Function3", &Example::Function3);
    t.staticOp("Function4", &Example::Function4);
    t.staticOp("Function5", &Example::Function5);
    t.staticOp("Function6", &Example::Function6);
    t.staticOp("Function7", &Example::Function7);
    t.staticOp("Function8", &Example::Function8);
    t.staticOp("Function9", &Example::Function9);
    t.staticOp("Function10", &Example::Function10);
    // Functions with a result are registered through query, those without one through staticOp
    // above.
    t.query("Function11", &Example::Function11);
    t.query("Function12", &Example::Function12);
    t.query("Function13", &Example::Function13);
    t.query("Function14", &Example::Function14);
    t.query("Function15", &Example::Function15);
    t.query("Function16", &Example::Function16);
    t.query("Function17", &Example::Function17);
    t.query("Function18", &Example::Function18);
    t.query("Function19", &Example::Function19);
    t.query("Function20", &Example::Function20);
    t.query("Function21", &Example::Function21);
    t.query("Function22", &Example::Function22);
    t.query("Function23", &Example::Function23);
    t.query("Function24", &Example::Function24);
    t.query("Function25", &Example::Function25);
    t.query("Function26", &Example::Function26);
    t.query("Function27", &Example::Function27);
    t.query("Function28", &Example::Function28);
    t.query("Function29", &Example::Function29);
    t.query("Function30", &Example::Function30);
}

}  // namespace game

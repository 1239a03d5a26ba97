// Example: the small question-and-answer script. Each answer function answers one fixed question
// (compared exactly) and a no-answer text otherwise; small arithmetic and constant functions; at
// scene start a speed check and a few constants go to the debug log. Nothing else calls it.
// Arithmetic is on 32-bit integers and wraps on overflow; a zero divisor gives 0 with a warning.
#pragma once
#include <string>

#include "engine/core/component.h"

namespace game {

class Example : public engine::Behaviour {
public:
    float speed = 0;
    float distance = 0;
    float time = 0;

    void Start() override;

    static std::string FunctionGiveAnswer(const std::string& question);
    static std::string FunctionGiveAnswer2(const std::string& question);
    static std::string FunctionGiveAnswer3(const std::string& questioin);
    static std::string FunctionGiveAnswer4(const std::string& question);
    static std::string FunctionGiveAnswer5(const std::string& question);
    static std::string FunctionGiveAnswer6(const std::string& question);
    static std::string FunctinGiveAnswer7(const std::string& question);
    static std::string FunctionGiveanswer8(const std::string& question);

    static int FunctionAddTwoNumber(int a, int b);
    static int FunctionAddThreeNumber(int a, int b, int c);
    static int FunctionAddNumber(int a, int b);
    static int FunctionAddNumber(int a, int b, int c);
    static int FunctionAddnumber(int a, int b, int c, int d);
    static int FunctionAddNumbers(int a, int c);
    static int FunctionAddNumbers2(int d, int a);
    static int FunctionAddNumber3(int a, int b);
    static int FunctionAddNumber5(int g, int f);

    // Constant functions; queries by name.
    static void Function1() {}
    static void Function2() {}
    static void Function3() {}
    static void Function4() {}
    static void Function5() {}
    static void Function6() {}
    static void Function7() {}
    static void Function8() {}
    static void Function9() {}
    static void Function10() {}
    int Function11() const { return 11; }
    std::string Function12() const { return "I"; }
    int Function13() const { return 8; }
    std::string Function14() const { return "Hi"; }
    int Function15() const { return 7; }
    std::string Function16() const { return "Hello"; }
    int Function17() const { return 7; }
    std::string Function18() const { return "how are u"; }
    int Function19() const { return 13; }
    std::string Function20() const { return "whare are you"; }
    int Function21() const { return 14; }
    std::string Function22() const { return "what do"; }
    int Function23() const { return 15; }
    std::string Function24() const { return "hey"; }
    int Function25() const { return 13; }
    std::string Function26() const { return "Real project"; }
    int Function27() const { return 16; }
    std::string Function28() const { return "hi22"; }
    int Function29() const { return 13; }
    std::string Function30() const { return "we make"; }

    // The speed as the log shows it ("50", "45.5").
    static std::string speedText(float v);
};

}  // namespace game

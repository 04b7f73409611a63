// The command line: switches in "-x" or "/x" form, compared without regard to case, read into the
// switch globals (foundation/Globals.h) before the main window exists.
//
// Each element of argv is one token, so a value with blanks that the shell kept together stays
// whole. A token that itself begins with a double quote still starts a quoted value that runs up
// to the token ending with one (see ReadQuotedArgument), as starters that quote by hand expect.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The port's own switch "-passwordfd N": the read end of a pipe that holds the password for the
// e-mail of "-email", handed down by the copy of the program that started this one (-1: none).
extern int g_nPasswordFd;

// The tokens of a command line, read one after the other.
class CommandTokens {
public:
    explicit CommandTokens(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}
    // The next token into `token`; false when none is left.
    bool Next(std::string& token);
    bool AtEnd() const { return next_ >= tokens_.size(); }

private:
    std::vector<std::string> tokens_;
    std::size_t next_ = 0;
};

// The next argument of `tokens`: a token that does not begin with a double quote, or that begins
// and ends with one, is the whole argument; otherwise the following tokens are joined to it, each
// after one blank, up to and including the first that ends with a double quote (or the end of the
// tokens). Every double quote is removed from the result. "" when no token is left.
std::string ReadQuotedArgument(CommandTokens& tokens);
// The first argument of `start`, a text split on blanks, by the same rule.
std::string ReadQuotedArgument(const std::string& start);

// One switch: its dash form, its slash form when that is not the same word behind a slash, its
// kind, and what it does with its value ("" for a flag).
struct CommandSwitch {
    enum class Kind {
        Flag,    // no value
        Token,   // the next token; at the end of the line the switch is ignored
        Quoted,  // the next argument by ReadQuotedArgument; at the end of the line ""
    };
    const char* dash;
    const char* slash;  // nullptr: "/" and the dash form's word
    Kind kind;
    std::function<void(const std::string& value)> apply;
};

// Every switch of the program, one row each.
const std::vector<CommandSwitch>& CommandSwitches();

// Reads argv (argv[0], the program path, included; tokens that are no switch are ignored) into the
// switch globals.
void ParseCommandLine(const std::vector<std::string>& argv);
// The same with a table of one's own.
void ParseCommandLine(const std::vector<std::string>& argv, const std::vector<CommandSwitch>& table);

// The password at hand for the e-mail of "-email" (g_strCmdEmail): the one of "-password", else the
// one handed down by the starting copy (the "-passwordfd" pipe, read once, or the secret store's
// one-shot entry, taken), else the one remembered for that e-mail. "" when none. Call it once.
std::string PasswordForCommandLineEmail();

// A switch's number: the leading decimal integer (optional sign, then digits), 0 without digits,
// held to the range of a 32-bit integer.
int SwitchNumber(std::string_view value);

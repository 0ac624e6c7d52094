#pragma once
// What a failure to reach a database server means and what to do about it,
// in the words the main program (its command line and window) and the task
// engine both give: kept here, below both, so the two say it alike. Each
// caller adds where its own connection is set (the command line's /CONNECT=,
// the settings window, the engine's configuration file).
#include <string>
#include <string_view>

namespace PavimoDB60::advice {

// Where a server connection string goes (as the access layer reads it),
// never its password. "server 127.0.0.1, port 3306": the server alone.
std::string ServerOf(std::string_view connectionString);
// "the database books on server 127.0.0.1, port 3306".
std::string ServerDatabase(std::string_view connectionString);

// A path or name as it stands in a command a person types: quoted when it
// holds a blank.
std::string CommandArg(std::string_view v);

// The window's own sentence for a refused login.
inline constexpr std::string_view kCheckServerLogin =
    "Please make sure that you entered the server name, user name and password correctly.";

// A file named as the sync database that is there but no database at all
// (a text file named .mdb), as the database layer words it.
bool SaysNotADatabase(std::string_view description);

// What a server's driver said when the connection failed.
enum class ServerFailure { NothingAnswers, UnknownDatabase, Login };
ServerFailure ServerFailureOf(std::string_view driverText);

// How a database made on the command line reaches the same server, as the
// command line says it.
inline constexpr std::string_view kWithTheSameConnect = "(with the same /CONNECT=)";
// What to do about it: start the server or mend the port, create the
// database (`sameConnection` tells how the create reaches the same server),
// or check the login.
std::string ServerAdvice(std::string_view driverText, std::string_view connectionString,
                         std::string_view sameConnection = kWithTheSameConnect);
// "Tried user sync on server 127.0.0.1, port 3306, database books.": what a
// refused connection tried, without the password.
std::string TriedLogin(std::string_view connectionString);

}  // namespace PavimoDB60::advice

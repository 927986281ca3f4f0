// The files written from the option rules (Subcommands.cpp and the rules
// of each subcommand): the manual page, the bash completion and the tables
// of docs/command.md. The tree holds them as written; `solvane --generate
// KIND` writes them again, and the test command.generated_files fails when
// a file held differs from what the rules write now.
#ifndef SOLVANE_TOOLS_DOCUMENTS_H_
#define SOLVANE_TOOLS_DOCUMENTS_H_

#include <optional>
#include <string>
#include <string_view>

namespace solvane::cli {

// The manual page, solvane.1, in roff.
std::string manualPage();

// The bash completion, solvane.bash-completion.
std::string bashCompletion();

// The subcommands and their options as the Markdown tables of
// docs/command.md, between its "generated" markers.
std::string markdownTables();

// The document `kind` names ("man", "bash", "markdown"); nullopt for
// another name. Throws std::logic_error when the rules cannot be written
// (an option without an entry anywhere).
std::optional<std::string> generatedDocument(std::string_view kind);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_DOCUMENTS_H_

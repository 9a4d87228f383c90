#pragma once
// The Evaluate Expression command: a boolean expression over quoted operands.
//
//   expression := term { ("and" | "or") term }     left to right, no precedence
//   term       := "(" expression ")" | comparison
//   comparison := operand op operand               op: = <> <= < >= >
//   operand    := '"' text '"'                     "" inside stands for one quote
//
// Operands that are both an optional sign and digits compare as numbers (of any length), others
// as text, byte-wise and case-sensitive.

#include <cstddef>
#include <string>
#include <string_view>

#include "vantrel/script/compiled_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

inline constexpr std::string_view kEvaluateExpressionCommand = "Evaluate Expression";

// "TRUE" or "FALSE"; "ERROR" when text is left over after the parser stopped; empty when the parser
// failed exactly at the end of the text (an expression ending in an operator, say). The text is
// enclosed in parentheses before parsing.
std::string EvaluateExpressionText(std::string_view text);

// The check of the compilation pass: every "$" of the raw expression becomes a double quote (a
// reference stands for a quoted operand); the expression passes unless the result is "ERROR".
bool ExpressionSyntaxOk(std::string_view rawExpression);

// Handler core: parameter 1 expression (expanded with quoted values), parameter 2 result variable
// (bare name or reference). Stores "TRUE", "FALSE", "ERROR" or empty with the context
// "Evaluate Expression Action"; a missing result variable is created empty first.
void RunEvaluateExpression(std::string_view expression, std::string_view resultVariable, TVariableManager& store);
void RunEvaluateExpression(const CompiledScript& script, std::size_t commandIndex, TVariableManager& store);

}  // namespace vantrel::script

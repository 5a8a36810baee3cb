/*
 * Turns the result of compacting a file into the words shown for it. Outcome builds the text,
 * taking fixed phrases from Describe for the outcomes it does not word itself, then appends
 * reasons and any layout loss. FileOutcomeLine puts such a text behind the file's name and sizes.
 */
#include "core/outcome_text.h"

namespace trimwell {

const char* Describe(CompressOutcome outcome) {
  switch (outcome) {
    case CompressOutcome::NotReadable:
      return "could not read";
    case CompressOutcome::NotWritable:
    case CompressOutcome::ReplaceFailed:
      return "could not replace";
    case CompressOutcome::HoldsNul:
      return "skipped: holds a NUL byte (binary or 16-bit text)";
    case CompressOutcome::HoldsShift:
      return "skipped: holds ISO-2022 escape or shift bytes";
    case CompressOutcome::TooLarge:
      return "skipped: 2 GiB or larger";
    // The bare word, since Outcome appends result.error when there is one.
    case CompressOutcome::HardLinked:
      return "skipped";
    case CompressOutcome::Interrupted:
      return "interrupted; left as it was";
    default:
      return nullptr;
  }
}

std::string Outcome(const CompressResult& result) {
  std::string what;
  switch (result.outcome) {
    case CompressOutcome::Rewritten:
      what = "rewritten";
      // A folder error is added to the success and does not replace it.
      if (!result.folderError.empty()) what += "; " + result.folderError;
      break;
    case CompressOutcome::WouldRewrite:
      what = "would be rewritten";
      break;
    case CompressOutcome::NotShorter:
      what = "not shorter; left as it was";
      break;
    case CompressOutcome::NoLines:
      what = "skipped: empty";
      break;
    // Describe must have words for a writable file's outcome that lands here, as its null cannot
    // be appended to a string; a new outcome needs a case in one of the two.
    default:
      // A read-only file is left alone by rule: a skip, not a failure.
      what = result.readOnly ? std::string("skipped")
                             : std::string(IsFailure(result.outcome) ? "failed: " : "") +
                                   Describe(result.outcome);
      if (!result.error.empty()) what += ": " + result.error;
  }
  if (result.losesBlock != BlockKind::None) {
    // WouldRewrite with Heredoc ends in "; indentation inside heredoc will be lost".
    bool done = result.outcome == CompressOutcome::Rewritten;
    if (done || result.outcome == CompressOutcome::WouldRewrite)
      what += "; " + LostLayoutName(result.losesBlock) + (done ? " was lost" : " will be lost");
  }
  return what;
}

std::string FileOutcomeLine(const std::string& shown, int64_t size, int64_t after,
                            const std::string& outcome) {
  return shown + ": " + std::to_string(size) + " -> " + std::to_string(after) + " bytes, " +
         outcome;
}

}  // namespace trimwell

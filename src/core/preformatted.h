// Blocks whose leading whitespace is part of their content: HTML <pre> and
// <textarea> elements and PHP heredoc and nowdoc strings. The compaction can
// keep their lines as they are, and can tell which texts would lose it.
//
// A block is found line by line. The line holding an opening tag (<pre ...>,
// <textarea ...>, any letter case, attributes allowed) or a heredoc opener
// (<<<ID, <<<"ID", <<<'ID' at a line's end) is an ordinary line; the lines
// after it, up to and including the line holding the closing tag </pre> or
// </textarea>, or the closing identifier of a heredoc (also indented, as PHP
// 7.3 allows), are inside the block. A block that is never closed runs to
// the end of the text. <pre> nests; a <textarea>'s text holds no tags, so
// only </textarea> ends it; a heredoc's body holds no tags either, only its
// closing identifier ends it.
#pragma once

#include <string>
#include <string_view>

#include "core/compactor.h"

namespace trimwell {

enum class BlockKind { None, Pre, Textarea, Heredoc };

// How a kind is named to the user: "<pre>", "<textarea>", "heredoc".
const char* BlockKindName(BlockKind kind);

// CompactText, except that the lines inside blocks keep their leading bytes
// and are kept when empty; their line ends still become `end`, as all others.
// The stats and progress are CompactText's, with such lines counted as kept.
// A text without anything that could open a block goes through CompactText
// itself.
CompactionStats CompactTextKeepingBlocks(std::string_view text, std::string& out,
                                         ProgressSink* progress = nullptr,
                                         LineEnd end = LineEnd::CrLf);

// StripsShiftBytes for CompactTextKeepingBlocks: the lines inside blocks keep
// their leading bytes.
bool StripsShiftBytesKeepingBlocks(std::string_view text);

// The kind of the first block in which CompactText would remove something
// (leading bytes of 32 or less, or an empty line); None when there is none.
BlockKind FirstBlockLosingIndentation(std::string_view text);

}  // namespace trimwell

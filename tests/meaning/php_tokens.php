<?php
// Compares what PHP reads in each file before and after a compaction.
//   php php_tokens.php PAIRS
// PAIRS holds one file a line: the original, the compacted copy and the name
// to show, tab-separated. For each pair that parses before (token_get_all
// with TOKEN_PARSE, which runs PHP's parser as php -l does), the copy must
// parse too and give the same tokens, once whitespace tokens, comments, the
// blanks at the end of open and close tags and of a heredoc opener, and
// whitespace-only differences in inline HTML are set aside. The first line
// of inline HTML after a closing tag is compared byte for byte (PHP prints
// it as it stands), its line end aside.
// Prints one line per file that differs ("DIFF<tab>cause<tab>shown<tab>what"),
// then "FILES<tab>checked<tab>skipped" (skipped: no parse before).

function tokens(string $source): array {
  $out = [];
  $afterClose = false;
  $inHeredoc = false;
  foreach (token_get_all($source, TOKEN_PARSE) as $token) {
    [$id, $text, $line] = is_array($token) ? $token : [0, $token, 0];
    $wasAfterClose = $afterClose;
    $afterClose = $id === T_CLOSE_TAG;
    switch ($id) {
      case T_WHITESPACE:
      case T_COMMENT:
      case T_DOC_COMMENT:
        continue 2;
      case T_OPEN_TAG:
      case T_CLOSE_TAG:
      case T_START_HEREDOC:
        $text = rtrim($text);
        $inHeredoc = $id === T_START_HEREDOC;
        break;
      case T_END_HEREDOC:
        $inHeredoc = false;
        break;
      case T_INLINE_HTML:
        $first = '';
        $rest = $text;
        if ($wasAfterClose) {
          $cut = strcspn($text, "\r\n");
          $first = substr($text, 0, $cut) . '|';
          $rest = substr($text, $cut);
        }
        $rest = trim(preg_replace('/\s+/', ' ', $rest));
        if ($first === '' && $rest === '') continue 2;
        $text = $first . $rest;
        break;
    }
    $cause = match (true) {
      $id === T_INLINE_HTML => 'output after ?>',
      $inHeredoc || $id === T_END_HEREDOC => 'heredoc',
      $id === T_CONSTANT_ENCAPSED_STRING || $id === T_ENCAPSED_AND_WHITESPACE => 'string',
      default => 'other',
    };
    $out[] = [$id ? token_name($id) : $text, $text, $line, $cause];
  }
  return $out;
}

function shorten(string $s): string {
  $s = addcslashes($s, "\0..\37\\");
  return strlen($s) > 80 ? substr($s, 0, 77) . '...' : $s;
}

$checked = 0;
$skipped = 0;
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $row) {
  [$before, $after, $shown] = explode("\t", $row);
  try {
    $want = tokens(file_get_contents($before));
  } catch (Throwable $e) {
    $skipped++;
    continue;
  }
  $checked++;
  try {
    $got = tokens(file_get_contents($after));
  } catch (Throwable $e) {
    echo "DIFF\tno longer parses\t$shown\t", shorten($e->getMessage()), " (line ", $e->getLine(), ")\n";
    continue;
  }
  $n = max(count($want), count($got));
  for ($i = 0; $i < $n; $i++) {
    $w = $want[$i] ?? null;
    $g = $got[$i] ?? null;
    if ($w && $g && $w[0] === $g[0] && $w[1] === $g[1]) continue;
    $at = $w ?? $g;
    echo "DIFF\t{$at[3]}\t$shown\ttoken ", $i + 1, " ({$at[0]}, line {$at[2]}): ",
      $w ? "'" . shorten($w[1]) . "'" : 'none', ' became ', $g ? "'" . shorten($g[1]) . "'" : 'none', "\n";
    break;
  }
}
echo "FILES\t$checked\t$skipped\n";

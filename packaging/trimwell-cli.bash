# Bash completion for trimwell-cli: its options, read from its own --help so
# that new ones complete too, and paths for everything else.
_trimwell_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # "--line-ends=lf" comes as the words "--line-ends", "=" and "lf" (bash
  # breaks words at "="); "--line-ends lf" as two words.
  local option=$prev
  [[ $prev == = ]] && ((COMP_CWORD > 1)) && option=${COMP_WORDS[COMP_CWORD - 2]}
  [[ $cur == = ]] && option=$prev cur=
  case $option in
    --jobs | --mask) return 0 ;; # a number or masks: nothing to offer
    --line-ends)
      mapfile -t COMPREPLY < <(compgen -W "crlf lf keep" -- "$cur")
      return 0
      ;;
    --output-dir) # a folder
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return 0
      ;;
  esac
  if [[ $cur == -* ]]; then
    local program=${COMP_WORDS[0]} options
    # The command as typed (./build/trimwell-cli too); "~/" is not expanded in
    # COMP_WORDS.
    [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}
    command -v "$program" >/dev/null 2>&1 || program=trimwell-cli
    # The options are the words starting with "-" before the description on
    # the indented lines of the help that start with "-"; "--opt=a|b" is
    # offered as "--opt=", its values once "=" is typed.
    options=$("$program" --help 2>/dev/null | awk '/^ +-/ {
      sub(/^ +/, ""); split($0, head, "  "); n = split(head[1], w, /[ ,]+/)
      for (i = 1; i <= n; i++) if (w[i] ~ /^-/) { sub(/=.*/, "=", w[i]); print w[i] } }')
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _trimwell_cli trimwell-cli

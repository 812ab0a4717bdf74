#!/usr/bin/env bash
# The shell completions of duvrel-cli (cli/completion). The bash one is run:
# its function is called as bash-completion calls it, on the words readline
# would make of each command line in the table, and what it offers is
# compared with the expected set. The zsh and fish ones are checked for
# syntax when those shells are installed, and fish's is asked for a few
# completions too. Every field name and every type name must appear in all
# three files, so that a field the program gains cannot be left out of any.
#
# Usage: completion_test.sh COMPLETION_DIR [DUVREL_CLI]
# With the program given, the field names are the ones its --list-fields
# prints, once its --help mentions that option. Exits 77 (skipped) without
# bash-completion.
set -uo pipefail
dir=$(cd "$1" && pwd) || exit 1
cli=${2:-}
bash_completion=${BASH_COMPLETION_SCRIPT:-/usr/share/bash-completion/bash_completion}
if [ ! -r "$bash_completion" ]; then
  echo "SKIP: $bash_completion not found (the bash-completion package)"
  exit 77
fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

types=(double float extended binary64 binary32 half binary16 bfloat16 bf16 tf32 e5m2 e4m3
  quad binary128)
fields=(input type steps decimal hex binary bits bytes class sign exponent significand
  exact shortest hexfloat ulp next_up next_down reading correct_reading reading_ulps
  double_rounding single_rounding rounding_ulps flags)
if [ -n "$cli" ]; then
  read -r -a emulator <<<"${DUVREL_CLI_EMULATOR:-}"
  if "${emulator[@]}" "$cli" --help </dev/null 2>/dev/null | grep -q -- --list-fields; then
    listed=$("${emulator[@]}" "$cli" --list-fields </dev/null) || fail "duvrel-cli --list-fields failed"
    read -r -d '' -a fields < <(awk '{ print $1 }' <<<"$listed")
    [ ${#fields[@]} -gt 0 ] || fail "duvrel-cli --list-fields printed no field"
  else
    echo "note: $cli has no --list-fields; using the field names this test knows"
  fi
fi

# --- bash -------------------------------------------------------------------

# Each case: the command line up to the cursor; the completions expected, in
# any order ("" for none); "nospace" when no space may follow the completion.
# Lines beginning with "nobreak" are completed with "=" taken out of
# COMP_WORDBREAKS, as some users set it.
all_but_hex=
for f in "${fields[@]}"; do
  [ "$f" = hex ] || all_but_hex+=" hex,$f"
done
all_fields="${fields[*]}"
# shellcheck disable=SC2016
cases=(
  'duvrel-cli --ty|--type|'
  'duvrel-cli --he|--hex --header --help|'
  'duvrel-cli --st|--step|'
  'duvrel-cli 1.5 --l|--lenient --list-fields --little-endian|'
  'duvrel-cli --li|--list-fields --little-endian|'
  'duvrel-cli --lit -|--hex --lenient --little-endian --type --step --mark --fields --json --header --list-fields --help --version -x -t -s -m -f -j -h -V|'
  'duvrel-cli -|--hex --lenient --little-endian --type --step --mark --fields --json --header --list-fields --help --version -x -t -s -m -f -j -h -V|'
  'duvrel-cli 1.5 |'"|"
  'duvrel-cli --type=e|extended e5m2 e4m3|'
  'duvrel-cli --ty=b|binary64 binary32 binary16 binary128 bfloat16 bf16|'
  'duvrel-cli --type=binary1|binary16 binary128|'
  "duvrel-cli -t |${types[*]}|"
  'duvrel-cli -jt bi|binary64 binary32 binary16 binary128|'
  'duvrel-cli -tb|-tbinary64 -tbinary32 -tbinary16 -tbinary128 -tbfloat16 -tbf16|'
  'duvrel-cli -t q|quad|'
  'duvrel-cli -tf --j|--json|'
  'duvrel-cli --step -|-1 -x|'
  'duvrel-cli -s-|-s-1 -s-x|'
  'duvrel-cli --step=/|/2|'
  'duvrel-cli --step -x -|--hex --lenient --little-endian --type --step --mark --fields --json --header --list-fields --help --version -x -t -s -m -f -j -h -V|'
  'duvrel-cli -m |. ,|'
  'duvrel-cli --mark=|. ,|'
  'duvrel-cli -f hex,cl|hex,class|nospace'
  "duvrel-cli --fields=hex,|$all_but_hex|nospace"
  "duvrel-cli --fi |$all_fields|nospace"
  'duvrel-cli --fields=hex,class,s|hex,class,steps hex,class,sign hex,class,significand hex,class,shortest hex,class,single_rounding|nospace'
  'duvrel-cli -jfexa|-jfexact|nospace'
  'duvrel-cli --fields=decimal,hex,decimal,h|decimal,hex,decimal,hexfloat|nospace'
  'nobreak duvrel-cli --fields=hex,cl|--fields=hex,class|nospace'
  'duvrel-cli --help -|'"|"
  'duvrel-cli -jh --|'"|"
  'duvrel-cli --vers -|'"|"
  'duvrel-cli -- -|'"|"
  'duvrel-cli --list-fields --|'"|"
  'duvrel-cli --bogus=|'"|"
)

# Splits a command line into words as readline does with the default
# COMP_WORDBREAKS, where "=" is a word of its own ("--type=e" is "--type",
# "=", "e"), and sets the COMP_* variables for the completion at its end.
# $2 nonempty: "=" does not break words.
set_comp_line() {
  local line=$1 nobreak=$2 word='' c i
  COMP_WORDS=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ $c == ' ' ]]; then
      [[ -n $word ]] && COMP_WORDS+=("$word")
      word=
    elif [[ -z $nobreak && -n $word ]] &&
      { [[ $c == = && $word != =* ]] || [[ $c != = && $word == =* ]]; }; then
      COMP_WORDS+=("$word")
      word=$c
    else
      word+=$c
    fi
  done
  COMP_WORDS+=("$word")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
}

# The cases are completed in a bash of their own, as bash-completion is
# meant to be loaded: each answer is one line, "OFFERED|nospace".
answers=$(
  # shellcheck disable=SC1090
  source "$bash_completion" || exit 1
  # shellcheck disable=SC1091
  source "$dir/duvrel-cli" || exit 1
  [ "$(complete -p duvrel-cli 2>/dev/null)" = "complete -F _duvrel_cli duvrel-cli" ] ||
    echo "not registered for duvrel-cli" >&2
  # Outside a real completion the builtin refuses to run; this records it.
  # shellcheck disable=SC2317 # called by the completion function
  compopt() {
    [[ " $* " == *" -o nospace "* ]] && nospace=nospace
    return 0
  }
  default_breaks=$COMP_WORDBREAKS
  for case in "${cases[@]}"; do
    line=${case%%|*}
    nobreak=
    COMP_WORDBREAKS=$default_breaks
    if [[ $line == "nobreak "* ]]; then
      line=${line#nobreak }
      nobreak=1
      COMP_WORDBREAKS=${COMP_WORDBREAKS//=/}
    fi
    set_comp_line "$line" "$nobreak"
    COMPREPLY=()
    nospace=
    _duvrel_cli duvrel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    echo "${COMPREPLY[*]}|$nospace"
  done
)
[ -n "$answers" ] || fail "bash could not load the completion"
mapfile -t answer_lines <<<"$answers"

sorted() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort | tr '\n' ' '; }
for i in "${!cases[@]}"; do
  IFS='|' read -r line expected expected_nospace <<<"${cases[i]}"
  IFS='|' read -r got got_nospace <<<"${answer_lines[i]:-}"
  if [ "$(sorted "$got")" != "$(sorted "$expected")" ]; then
    fail "bash '$line<TAB>' offers [$got], expected [$expected]"
  elif [ "$got_nospace" != "$expected_nospace" ]; then
    fail "bash '$line<TAB>': space option '$got_nospace', expected '$expected_nospace'"
  fi
done

# --- zsh and fish -----------------------------------------------------------

if command -v zsh >/dev/null; then
  zsh -n "$dir/_duvrel-cli" || fail "zsh -n _duvrel-cli"
  head -n 1 "$dir/_duvrel-cli" | grep -qx '#compdef duvrel-cli' ||
    fail "_duvrel-cli does not begin with #compdef duvrel-cli"
else
  echo "note: zsh not installed; its syntax is not checked"
fi

if command -v fish >/dev/null; then
  fish -n "$dir/duvrel-cli.fish" || fail "fish -n duvrel-cli.fish"
  fish_home=$(mktemp -d)
  trap 'rm -rf "$fish_home"' EXIT
  # Each case: the command line; the completions expected (the first
  # tab-separated word of each line fish prints), in any order; "some" when
  # fish may offer others too (after "--step" a word beginning with "-" gets
  # the options as well).
  fish_cases=(
    "duvrel-cli --ty|--type|"
    "duvrel-cli --lit|--little-endian|"
    "duvrel-cli --type=e|--type=extended --type=e5m2 --type=e4m3|"
    "duvrel-cli -t |${types[*]}|"
    "duvrel-cli -js -|-1 -x|some"
    "duvrel-cli --step=|--step=+1 --step=-1 --step=x2 --step=/2 --step=-x|"
    "duvrel-cli -m .|.|"
    "duvrel-cli -f hex,cl|hex,class|"
    "duvrel-cli --fields=hex,|${all_but_hex//hex,/--fields=hex,}|"
    "duvrel-cli -jf |$all_fields|"
    "duvrel-cli 1.5 ||"
  )
  for case in "${fish_cases[@]}"; do
    IFS='|' read -r line expected mode <<<"$case"
    # No configuration of the user's, and no duvrel-cli but this one's
    # completions: the file is sourced into a clean fish, in an empty folder.
    # shellcheck disable=SC2016 # $argv is fish's
    got=$(cd "$fish_home" && HOME=$fish_home XDG_CONFIG_HOME=$fish_home XDG_DATA_HOME=$fish_home \
      fish --no-config -c 'source $argv[1]; complete -C $argv[2]' \
      "$dir/duvrel-cli.fish" "$line" | cut -f 1 | tr '\n' ' ')
    if [ "$mode" = some ]; then
      missing=$(comm -23 <(sorted "$expected" | tr ' ' '\n') <(sorted "$got" | tr ' ' '\n'))
      [ -z "$missing" ] || fail "fish '$line<TAB>' offers [$got], which lacks $missing"
    elif [ "$(sorted "$got")" != "$(sorted "$expected")" ]; then
      fail "fish '$line<TAB>' offers [$got], expected [$expected]"
    fi
  done
else
  echo "note: fish not installed; its completion is not checked"
fi

# --- every name in every file -----------------------------------------------

for file in duvrel-cli _duvrel-cli duvrel-cli.fish; do
  for name in "${fields[@]}" "${types[@]}"; do
    grep -qw -- "$name" "$dir/$file" || fail "$file does not name $name"
  done
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all completion checks passed"

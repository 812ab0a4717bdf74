# fish completion for duvrel-cli

# The names --fields takes, in the program's order.
set -g __duvrel_cli_fields input type steps decimal hex binary bits bytes class sign \
    exponent significand exact shortest hexfloat ulp next_up next_down reading \
    correct_reading reading_ulps double_rounding single_rounding rounding_ulps flags

# The argument of --fields is a comma-separated list: each candidate is the
# list typed so far with one more name, one not in it yet. Each name carries
# the line the installed program's --list-fields gives for it, when it has one.
function __duvrel_cli_complete_fields
    set -l token (commandline -ct)
    # What fish matches the candidates against: the part after "--fields="
    # (or an abbreviation of it) or after "-f" in a bundle such as "-jf".
    set token (string replace -r -- '^--[^=]*=|^-[^-f]*f' '' $token)
    set -l done (string replace -r -- '[^,]*$' '' $token)
    set -l given (string split , -- $done)

    set -l names
    set -l descriptions
    if command -q duvrel-cli
        for line in (command duvrel-cli --list-fields </dev/null 2>/dev/null)
            if set -l parts (string match -r -- '^(\S+)\s+(.*)$' $line)
                set -a names $parts[2]
                set -a descriptions $parts[3]
            end
        end
    end

    for name in $__duvrel_cli_fields
        contains -- $name $given; and continue
        if set -l i (contains -i -- $name $names)
            printf '%s%s\t%s\n' $done $name $descriptions[$i]
        else
            printf '%s%s\n' $done $name
        end
    end
end

# VALUEs are numbers or bit patterns, not file names.
complete -c duvrel-cli -f

complete -c duvrel-cli -s x -l hex -d 'VALUEs are bit patterns'
complete -c duvrel-cli -l lenient -d 'With --hex: decode any text as the window does'
complete -c duvrel-cli -l little-endian -d 'With --hex: the digits are bytes in address order'
complete -c duvrel-cli -s t -l type -x -d 'The type of the values' -a "
    double\t'binary64, 8 bytes'
    float\t'binary32, 4 bytes'
    extended\t'the x87 80-bit format'
    binary64\t'double'
    binary32\t'float'
    half\t'binary16, 2 bytes'
    binary16\t'half'
    bfloat16\t'8 exponent and 7 fraction bits'
    bf16\t'bfloat16'
    tf32\t'8 exponent and 10 fraction bits, 19 bits'
    e5m2\t'8 bits, with infinities'
    e4m3\t'8 bits, no infinities, largest 448'
    quad\t'binary128, 16 bytes'
    binary128\t'quad'"
# The window's steps, as examples of +V, -V, xV, /V with any number V, in
# their ASCII spellings only: "*2" would be a glob once inserted.
complete -c duvrel-cli -s s -l step -x -d 'Step the value by +V, -V, xV, /V or -x (repeatable)' -a "
    +1\t'add 1'
    -1\t'subtract 1'
    x2\t'times two'
    /2\t'divided by two'
    -x\t'the sign changed'"
# A word beginning with "-" right after --step is still the step ("--step
# -1"), but fish offers only options there unless told otherwise.
function __duvrel_cli_after_step
    set -l words (commandline -opc)
    string match -qr -- '^(--st|--ste|--step|-[xjhV]*s)$' $words[-1]
end
complete -c duvrel-cli -n __duvrel_cli_after_step -a "
    -1\t'subtract 1'
    -x\t'the sign changed'"
complete -c duvrel-cli -s m -l mark -x -d 'The decimal mark' -a "
    .\t'full stop'
    ,\t'comma'"
complete -c duvrel-cli -s f -l fields -x -d 'The fields to print, comma-separated' \
    -a '(__duvrel_cli_complete_fields)'
complete -c duvrel-cli -s j -l json -d 'JSON Lines output'
complete -c duvrel-cli -l header -d 'With --fields: the field names as the first line'
complete -c duvrel-cli -l list-fields -d 'List the field names with what each holds, and exit'
complete -c duvrel-cli -s h -l help -d 'Show the help and exit'
complete -c duvrel-cli -s V -l version -d 'Show the version and exit'

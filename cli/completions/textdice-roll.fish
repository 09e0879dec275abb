# fish completion for textdice-roll(1).
# Options come first: once KIND, a text or "--" has been given, the rest are the
# user's own texts and nothing is offered.

# Succeeds while the command line is still in its options.
function __textdice_roll_in_options
    set -l words (commandline -opc)
    set -e words[1]
    set -l skip 0
    for word in $words
        if test $skip = 1
            set skip 0
        else if test "$word" = --encoding
            set skip 1
        else if string match -q -- '-*' $word; and test "$word" != --
            continue
        else
            return 1
        end
    end
    return 0
end

# Succeeds where KIND goes: no KIND yet, no --seed, and no text.
function __textdice_roll_wants_kind
    set -l words (commandline -opc)
    set -e words[1]
    set -l skip 0
    set -l ended 0
    for word in $words
        if test $skip = 1
            set skip 0
        else if test $ended = 1
            return 1
        else if contains -- $word --seed --help -h --version -V
            return 1
        else if test "$word" = --encoding
            set skip 1
        else if test "$word" = --
            set ended 1
        else if not string match -q -- '-*' $word
            return 1
        end
    end
    return 0
end

complete -c textdice-roll -f
complete -c textdice-roll -n __textdice_roll_in_options -l encoding -x \
    -a 'UTF-8 UTF-16LE UTF-16BE UTF-16 UCS-2LE UCS-2BE CP932 SHIFT_JIS EUC-JP' -d 'Read standard input in this encoding'
complete -c textdice-roll -n __textdice_roll_in_options -l json -d 'Print one JSON object for each text or line'
complete -c textdice-roll -n __textdice_roll_in_options -l seed -d "Print each text's seed instead of rolling"
complete -c textdice-roll -n __textdice_roll_in_options -s h -l help -d 'Print the usage and exit'
complete -c textdice-roll -n __textdice_roll_in_options -s V -l version -d 'Print the version and exit'
complete -c textdice-roll -n __textdice_roll_wants_kind -a 1D6 -d 'One six-sided die (1 to 6)'
complete -c textdice-roll -n __textdice_roll_wants_kind -a 2D6 -d 'The sum of two six-sided dice (2 to 12)'
complete -c textdice-roll -n __textdice_roll_wants_kind -a 1D10 -d 'One ten-sided die (1 to 10)'

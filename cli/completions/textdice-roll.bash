# bash completion for textdice-roll(1).
# Options come first: once KIND, a text or "--" after KIND has been given, the
# rest are the user's own texts and nothing is offered.
_textdice_roll() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local kinds='1D6 2D6 1D10' options='--encoding --json --seed --help -h --version -V'
    local encodings='UTF-8 UTF-16LE UTF-16BE UTF-16 UCS-2LE UCS-2BE CP932 SHIFT_JIS EUC-JP'
    local i word seed=0 ended=0
    COMPREPLY=()
    # "--encoding=NAME" comes as three words: bash breaks words at "=".
    if [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --encoding ]]; then
        prev=--encoding
    elif [[ $cur == = && $prev == --encoding ]]; then
        cur=
    fi
    if [[ $prev == --encoding ]]; then
        _textdice_roll_offer "$encodings" "$cur"
        return
    fi
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
        --encoding)
            ((i += 1))
            [[ ${COMP_WORDS[i]} != = ]] || ((i += 1))
            ;;
        --help | -h | --version | -V) return ;;
        --seed) seed=1 ;;
        --)
            ended=1
            ((i == COMP_CWORD - 1)) || return
            ;;
        -*) ;;
        *) return ;;
        esac
    done
    if ((seed)); then
        ((ended)) || [[ $cur != -* ]] || _textdice_roll_offer "$options" "$cur"
        return
    fi
    local words=$kinds
    ((ended)) || words+=" $options"
    _textdice_roll_offer "$words" "$cur"
}
# The words that begin with the prefix, letters in either case: KIND and the
# encodings are taken so ("1d" offers 1D6 and 1D10).
_textdice_roll_offer() {
    local word prefix=${2^^}
    for word in $1; do
        [[ ${word^^} != "$prefix"* ]] || COMPREPLY+=("$word")
    done
}
complete -F _textdice_roll textdice-roll

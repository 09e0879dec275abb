# bash completion for textdice-roll(1).
# Options come first: once KIND, a text or "--" has been given, the rest are the
# user's own texts and nothing is offered.
_textdice_roll() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local kinds='1D6 2D6 1D10' options='--encoding --seed --help --version'
    local encodings='UTF-8 UTF-16LE UTF-16BE UTF-16 CP932 SHIFT_JIS EUC-JP'
    local i word seed=0 ended=0
    COMPREPLY=()
    # "--encoding=NAME" comes as three words: bash breaks words at "=".
    if [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --encoding ]]; then
        prev=--encoding
    elif [[ $cur == = && $prev == --encoding ]]; then
        cur=
    fi
    if [[ $prev == --encoding ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$encodings" -- "$cur")
        return
    fi
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
        --encoding)
            ((i += 1))
            [[ ${COMP_WORDS[i]} != = ]] || ((i += 1))
            ;;
        --help | --version) return ;;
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
        ((ended)) || [[ $cur != -* ]] || mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    local words=$kinds
    ((ended)) || words+=" $options"
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
}
complete -F _textdice_roll textdice-roll

# bash completion for tessolan-cli: its commands, their options, and the kind of file each argument
# takes (*.cla firmware, *.smp patch files, *.json set files, folders for --app-dir).

# Folders, and the files whose names match the pattern (letter case ignored by the pattern itself).
_tessolan_cli_files() {
    local pattern=$1 cur=$2
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -X "!$pattern" -- "$cur")
}

_tessolan_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local firmware='*.[cC][lL][aA]'
    COMPREPLY=()
    # "--app-dir=DIR" comes as three words: the option, "=" and the folder.
    if [[ $cur == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD-1]}
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi

    # The command is the first word that is not an option.
    local i command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} != -* ]]; then
            command=${COMP_WORDS[i]}
            break
        fi
    done
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "identify parse list tree check conflicts install remove
                                                 options lint set-export set-apply history restore" -- "$cur")
        fi
        return
    fi

    case $prev in
        --app-dir)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
        --firmware)
            _tessolan_cli_files "$firmware" "$cur"
            return
            ;;
        --set | --to) return ;;  # TITLE=NAME of the patch's options; a record's number
    esac

    local options
    case $command in
        identify) options="--app-dir" ;;
        parse) options="--json" ;;
        list | tree | check | conflicts | set-export) options="--json --app-dir" ;;
        install | remove) options="--force --dry-run --json --app-dir" ;;
        options) options="--set --json --app-dir" ;;
        lint) options="--firmware --json --app-dir" ;;
        set-apply) options="--dry-run --force --app-dir" ;;
        history) options="--json --app-dir" ;;
        restore) options="--to --dry-run --json --force --app-dir" ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
        return
    fi

    # Which argument is being typed: those before it, leaving out options and their values.
    local n=0
    for ((i = i + 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --app-dir | --firmware | --set | --to)
                [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
                ((i++))
                ;;
            -*) ;;
            *) ((n++)) ;;
        esac
    done
    case $command:$n in
        lint:*) ;;
        parse:0) _tessolan_cli_files '*.[sS][mM][pP]' "$cur" ;;
        set-apply:1) _tessolan_cli_files '*.[jJ][sS][oO][nN]' "$cur" ;;
        *:0) _tessolan_cli_files "$firmware" "$cur" ;;
    esac  # a patch (index, id or title) has no completion
}
complete -F _tessolan_cli tessolan-cli

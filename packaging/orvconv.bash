# bash completion for orvconv: its options, its commands, directories after
# --source, --lang and --backup-dir, files after a command.

_orvconv() {
  local cur prev words cword
  _init_completion -s || return

  case $prev in
    --source | --lang | --backup-dir | --backup)
      _filedir -d
      return
      ;;
  esac

  local command="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      dump | form2text | text2form | help)
        command=${words[i]}
        break
        ;;
    esac
  done

  case $command in
    help)
      COMPREPLY=($(compgen -W 'dump form2text text2form help' -- "$cur"))
      ;;
    dump)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--json --help' -- "$cur"))
      else
        _filedir '@(lng|LNG|Lng)'
      fi
      ;;
    form2text | text2form)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help' -- "$cur"))
      else
        _filedir
      fi
      ;;
    *)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--source= --recursive --lang= --dry-run --backup-dir= --quiet --json
          --help --version' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
      else
        COMPREPLY=($(compgen -W 'dump form2text text2form help' -- "$cur"))
      fi
      ;;
  esac
} &&
  complete -F _orvconv orvconv

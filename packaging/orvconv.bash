# bash completion for orvconv: its options, long and short, its commands,
# directories after --source, --lang and --backup-dir, language files
# (*.lng) after dump and form files (*.dfm) after form2text, their
# extensions in any letter case, and any file after text2form and for OUT.

_orvconv() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    --source | --lang | --backup-dir | --backup)
      _filedir -d
      return
      ;;
  esac
  $split && return

  # The command, and how many of its operands come before the word.
  local command="" operands=0 i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --source | --lang | --backup-dir | --backup) ((i++)) ;; # and its value
      -?*) ;;
      *)
        if [ -z "$command" ]; then
          case ${words[i]} in
            dump | form2text | text2form | help) command=${words[i]} ;;
          esac
        else
          ((operands++))
        fi
        ;;
    esac
  done

  case $command in
    help)
      ((operands == 0)) && COMPREPLY=($(compgen -W 'dump form2text text2form help' -- "$cur"))
      ;;
    dump | form2text | text2form)
      if [[ $cur == -* ]]; then
        local options='--help -h'
        [ "$command" = dump ] && options+=' --json'
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
      elif ((operands == 0)) && [ "$command" = dump ]; then
        _filedir '[lL][nN][gG]'
      elif ((operands == 0)) && [ "$command" = form2text ]; then
        _filedir '[dD][fF][mM]'
      elif ((operands < 2)) && [ "$command" != dump ]; then
        _filedir
      fi
      ;;
    *)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--source= --recursive -r --lang= --dry-run -n --backup-dir= --quiet -q
          --json --strict --help -h --version -V' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
      else
        COMPREPLY=($(compgen -W 'dump form2text text2form help' -- "$cur"))
      fi
      ;;
  esac
} &&
  complete -F _orvconv orvconv

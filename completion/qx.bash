# bash completion for the QX support programs and qxsim.
#
# qxsim's commands, their options and the fault kinds are read from qxsim's own help, so they are
# always those of the qxsim that is installed.

_qx_program() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local words=(-h --help --version)
  case $1 in
    linktest) ;;
    *) words+=(-v -vv -q -qq -a0 -a1 -a2 -a3 -a4 -a5 -a6 -a7 -a8 -a9) ;;&
    inbits) words+=(-w) ;;
    levelset) [[ $cur != -* ]] && words=(0 1 2 3) ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "${words[*]}" -- "$cur")
}

# The words of qxsim's help that stand at the start of an indented line under HEADING.
_qxsim_listed() {  # HEADING, then the arguments of qxsim
  local heading=$1
  shift
  qxsim "$@" 2>/dev/null | awk -v heading="$heading" '
    $0 ~ "^" heading { listing = 1; next }
    listing && /^  [^ ]/ { print $1; next }
    listing && !/^ / { listing = 0 }'
}

_qxsim() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  if [[ $prev == --socket ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return
  fi
  # The command: the first word after qxsim that is no option.
  local command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} != -* && ${COMP_WORDS[i - 1]} != --socket ]] && {
      command=${COMP_WORDS[i]}
      break
    }
  done
  local words
  if [[ -z $command ]]; then
    words="$(_qxsim_listed Subcommands: --help) --help --version"
  elif [[ $command == help ]]; then
    words=$(_qxsim_listed Subcommands: --help)
  elif [[ $cur == -* ]]; then
    words=$(qxsim "$command" --help 2>/dev/null | grep -oE '^  (-[a-z],)?--[a-z-]+' | sed 's/.*,//')
  else
    case $command in
      input) ((COMP_CWORD - i == 2)) && words="on off" ;;
      fault)
        case $((COMP_CWORD - i)) in
          1) words=$(_qxsim_listed "Kinds of fault:" fault --help) ;;
          2) words="on off" ;;
        esac
        ;;
      start | serve)
        case $prev in
          --model) words="40 64" ;;
          --hex-case) words="lower upper" ;;
        esac
        ;;
    esac
  fi
  mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
}

complete -F _qx_program mempoke memview codeshow inbits levelset linktest
complete -F _qxsim qxsim

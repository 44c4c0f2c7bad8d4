# bash completion for the QX support programs, qxsim and qxctl.
#
# qxsim's and qxctl's commands, their options and the fault kinds are read from their own help, so
# they are always those of the commands that are installed.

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

# The words of a command's help that stand at the start of an indented line under HEADING.
_qx_listed() {  # the command, HEADING, then the command's arguments
  local heading=$2
  "$1" "${@:3}" 2>/dev/null | awk -v heading="$heading" '
    $0 ~ "^" heading { listing = 1; next }
    listing && /^  [^ ]/ { print $1; next }
    listing && !/^ / { listing = 0 }'
}

# The options of a qxsim command that take a value: those its help shows with one (--socket PATH).
_qxsim_valued() {  # COMMAND
  qxsim "$1" --help 2>/dev/null | grep -oE '^  (-[a-z],)?--[a-z-]+ [A-Z]+([: ]|$)' |
    sed -E 's/^ *(-[a-z],)?(--[a-z-]+).*/\2/'
}

_qxsim() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # The command: the first word after qxsim. Before it qxsim takes only --help and --version, which
  # end it, so after any other word that begins with '-' it accepts nothing.
  local command=${COMP_WORDS[1]}
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "$(_qx_listed qxsim Subcommands: --help) --help --version" -- "$cur")
    return
  fi
  COMPREPLY=()
  [[ $command == -* ]] && return
  if [[ $prev == --socket ]]; then
    # A folder gets its slash and no space after it, so that Tab goes on into it.
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return
  fi
  # Which argument of the command is being completed: options and their values do not count.
  local valued position=0 i
  valued=" $(_qxsim_valued "$command" | tr '\n' ' ') "
  for ((i = 2; i < COMP_CWORD; i++)); do
    if [[ $valued == *" ${COMP_WORDS[i]} "* ]]; then
      ((i++))
    elif [[ ${COMP_WORDS[i]} != -* ]]; then
      ((position++))
    fi
  done
  [[ $valued == *" $prev "* ]] && position=value
  local words
  if [[ $command == help ]]; then
    ((position == 0)) && words=$(_qx_listed qxsim Subcommands: --help)
  elif [[ $cur == -* && $position != value ]]; then
    words=$(qxsim "$command" --help 2>/dev/null | grep -oE '^  (-[a-z],)?--[a-z-]+' | sed 's/.*,//')
  else
    case $command:$position:$prev in
      input:1:*) words="on off" ;;
      fault:0:*) words=$(_qx_listed qxsim "Kinds of fault:" fault --help) ;;
      fault:1:*) words="on off" ;;
      *:value:--model) words="40 64" ;;
      *:value:--hex-case) words="lower upper" ;;
    esac
  fi
  mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
}

complete -F _qx_program mempoke memview codeshow inbits levelset linktest
complete -F _qxsim qxsim

_qxctl() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # The subcommand: the first word that is neither an option nor an option's value.
  local command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -l | --line | --ack-ms | --interval | -n | --count | --idle-timeout) ((i++)) ;;
      -*) ;;
      *)
        command=${COMP_WORDS[i]}
        break
        ;;
    esac
  done
  COMPREPLY=()
  case $prev in
    -l | --line)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    --ack-ms | --interval | -n | --count | --idle-timeout) return ;;
  esac
  local words options='^  (-[a-zA-Z],)?--[a-z-]+'
  if [[ $cur == -* ]]; then
    # The subcommand's own options and those of qxctl, which go anywhere.
    words=$({ qxctl --help; [[ -n $command ]] && qxctl "$command" --help; } 2>/dev/null |
      grep -oE "$options" | sed 's/.*,//; s/^ *//' | LC_ALL=C sort -u)
  elif [[ -z $command || ($command == help && $i == $((COMP_CWORD - 1))) ]]; then
    words=$(_qx_listed qxctl Subcommands: --help)
  elif [[ $command == aux ]]; then
    words="0 1 2 3"
  fi
  mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
}
complete -F _qxctl qxctl

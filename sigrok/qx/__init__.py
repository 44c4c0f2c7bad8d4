##
## This file is part of the QX support suite.
##
## The keyboard line between a PC and its keyboard, with a QX on it, read from its two wires.
##

'''
The PC keyboard line, both ways, with a QX on it.

Reads the clock and data wires itself: a frame from the device (the QX or the keyboard behind
it) ends at its eleventh clock, a frame from the PC follows its request to send and ends at the
ACK bit of its twelfth clock. Each frame is annotated with its direction and byte, what was wrong
with it on the wires (parity, stop bit, ACK bit, a clock glitch, a frame cut short), and what it
means: the QX's commands and their operands named, a RAM write put together, the ACKs, keys and
the hex digits of the QX's replies.
'''

from .pd import Decoder

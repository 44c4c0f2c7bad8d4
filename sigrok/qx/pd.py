##
## This file is part of the QX support suite.
##
## The decoder reads frames as the suite's own frame decoder does, and names bytes from tables
## made from the suite's own (tables.py).
##

import sigrokdecode as srd
from .tables import COMMANDS, FAULTS, KEYBOARD, KEYS, OPERAND_TIMEOUT_US, QX_ACK

class Ann:
    BIT, REQUEST, ACK_BIT, COMPUTER, DEVICE, FAULT, MEANING = range(7)

PARITY, NO_STOP, NO_ACK, GLITCH, CUT = FAULTS

DEVICE_BITS = 11
COMPUTER_BITS = 12
PREFIXES = {0xE0: 'extended prefix', 0xE1: 'pause prefix', 0xF0: 'break prefix'}

class Talk:
    '''What the bytes mean, as far as the line shows it.'''

    def __init__(self):
        self.command = None  # the QX's command whose operands are coming
        self.operands = []
        self.keyboard = None  # the keyboard command whose operand comes next
        self.action = []      # prefixes of the key action coming
        self.shift = False
        self.read = None      # the address of a RAM read whose two digits are coming
        self.digits = ''
        self.last = None      # when the last byte from the PC came, in microseconds

    def computer(self, byte, at):
        if self.command and at - self.last > OPERAND_TIMEOUT_US:
            self.command = None
        self.last = at
        if self.command:
            byte_value, name, operands = self.command
            text = '%s %d' % (operands[len(self.operands)], byte)
            self.operands.append(byte)
            if len(self.operands) == len(operands):
                self.command = None
                if len(operands) == 3:
                    address = self.operands[0] + (256 if byte_value == 0xA3 else 0)
                    value = (self.operands[1] & 0x0F) << 4 | (self.operands[2] & 0x0F)
                    text += ': RAM %d = %d' % (address, value)
                elif name == 'RAM read':
                    self.read, self.digits = self.operands[0], ''
            return text
        if self.keyboard:
            name, operand = self.keyboard
            self.keyboard = None
            return '%s %02X (keyboard)' % (operand, byte)
        if byte in COMMANDS:
            name, operands, _ = COMMANDS[byte]
            self.operands = []
            if operands:
                self.command = (byte, name, operands)
            return name
        if byte in KEYBOARD:
            name, operand = KEYBOARD[byte]
            if operand:
                self.keyboard = (name, operand)
            return '%s (keyboard)' % name
        return 'unknown to the QX and the keyboard'

    def device(self, byte):
        if byte == 0xFA and not self.action:
            return QX_ACK
        if byte in PREFIXES:
            self.action.append(byte)
            return PREFIXES[byte]
        extended = 0xE0 in self.action
        make = 0xF0 not in self.action
        self.action = []
        key = KEYS.get((byte, extended))
        if not key:
            return 'key %02X %s' % (byte, 'make' if make else 'break')
        name, plain, shifted = key
        if name == 'LeftShift':
            self.shift = make
        text = 'key %s %s' % (name, 'make' if make else 'break')
        c = shifted if self.shift else plain
        if make and self.read is not None and c:
            self.digits += c
            if len(self.digits) == 2:
                try:
                    text += ': RAM %d holds %d' % (self.read, int(self.digits, 16))
                except ValueError:
                    pass
                self.read = None
        return text

class Decoder(srd.Decoder):
    api_version = 3
    id = 'qx'
    name = 'QX'
    longname = 'QX keyboard line'
    desc = 'PC keyboard line with a QX on it: both directions and the QX\'s commands.'
    license = 'mit'
    inputs = ['logic']
    outputs = []
    tags = ['PC']
    channels = (
        {'id': 'clk', 'name': 'Clock', 'desc': 'Keyboard clock'},
        {'id': 'data', 'name': 'Data', 'desc': 'Keyboard data'},
    )
    annotations = (
        ('bit', 'Bit'),
        ('request', 'Request to send'),
        ('ack-bit', 'ACK bit'),
        ('computer', 'PC to QX'),
        ('device', 'QX to PC'),
        ('fault', 'Fault'),
        ('meaning', 'Meaning'),
    )
    annotation_rows = (
        ('bits', 'Bits', (Ann.BIT, Ann.REQUEST, Ann.ACK_BIT)),
        ('frames', 'Frames', (Ann.COMPUTER, Ann.DEVICE)),
        ('faults', 'Faults', (Ann.FAULT,)),
        ('conversation', 'Conversation', (Ann.MEANING,)),
    )

    def __init__(self):
        self.reset()

    def reset(self):
        self.samplerate = 1000000
        self.talk = Talk()
        self.state = 'idle'
        self.clk = self.data = 1
        self.clk_since = self.last = 0
        self.pending = None
        self.merge = False
        self.frame = None

    def metadata(self, key, value):
        if key == srd.SRD_CONF_SAMPLERATE:
            self.samplerate = value

    def start(self):
        self.out_ann = self.register(srd.OUTPUT_ANN)

    def samples(self, us):
        return max(1, int(us * self.samplerate / 1000000))

    # ---- Frames off the wires.

    def begin(self, direction, start):
        self.state = 'frame'
        self.frame = {'direction': direction, 'start': start, 'bits': [], 'faults': []}
        self.pending = None
        self.merge = False

    def wanted(self):
        return DEVICE_BITS if self.frame['direction'] == '<' else COMPUTER_BITS

    def fault(self, name):
        if name not in self.frame['faults']:
            self.frame['faults'].append(name)

    def change(self, clk, data):
        now = self.samplenum
        data_fell = self.data and not data
        clk_fell = self.clk and not clk
        clk_rose = not self.clk and clk
        phase = now - self.clk_since
        self.data, self.last = data, now
        if clk != self.clk:
            self.clk, self.clk_since = clk, now
        glitch, inhibit = self.samples(10), self.samples(60)
        if self.state == 'idle':
            if data_fell and clk:
                self.begin('<', now)
            elif clk_fell and data:
                self.state = 'held'
            elif clk_fell:
                self.begin('<', now)
                self.pending = (0, now)
        elif self.state == 'held':
            if data_fell and not clk:
                self.state = 'request'
            elif clk_rose:
                self.state = 'idle'
        elif self.state == 'request':
            if clk_rose:
                self.begin('>', now - phase)
                self.put(now - phase, now, self.out_ann, [Ann.REQUEST, ['Request to send', 'RTS', 'R']])
            elif data and not data_fell:
                self.state = 'held' if not clk else 'idle'
        elif self.state == 'frame':
            device = self.frame['direction'] == '<'
            if data_fell and not clk and device and phase > inhibit:
                self.end(now, CUT)
                self.state = 'request'
            elif clk_fell:
                if phase < glitch and self.pending is None:
                    self.fault(GLITCH)
                    self.merge = True
                else:
                    self.pending = (data, now)
            elif clk_rose:
                if device and phase > inhibit:
                    self.end(now, CUT)
                elif self.merge:
                    self.merge = False
                elif phase < glitch:
                    self.fault(GLITCH)
                    self.pending = None
                elif self.pending is not None:
                    self.frame['bits'].append(self.pending)
                    self.pending = None
                    if len(self.frame['bits']) == self.wanted():
                        self.end(now)

    def stalled(self):
        if self.state == 'request':
            self.begin('>', self.clk_since)
            self.end(self.samplenum, CUT)
        elif self.state == 'frame':
            if self.frame['direction'] == '>' and len(self.frame['bits']) == COMPUTER_BITS - 1:
                self.end(self.samplenum, NO_ACK)
            else:
                self.end(self.samplenum, CUT)

    def end(self, now, fault=None):
        frame, bits = self.frame, self.frame['bits']
        self.state, self.pending, self.merge = 'idle', None, False
        if fault:
            self.fault(fault)
        values = [b for b, _ in bits]
        byte = sum(v << i for i, v in enumerate(values[1:9]))
        whole = CUT not in frame['faults']
        if whole:
            if (bin(byte).count('1') + values[9]) % 2 != 1:
                self.fault(PARITY)
            if not values[10]:
                self.fault(NO_STOP)
            if len(values) == COMPUTER_BITS and values[11]:
                self.fault(NO_ACK)
        for i, (value, ss) in enumerate(bits):
            es = bits[i + 1][1] if i + 1 < len(bits) else now
            kind = Ann.ACK_BIT if i == 11 else Ann.BIT
            self.put(ss, es, self.out_ann, [kind, ['%d' % value]])
        d = frame['direction']
        shown = '%s %02X' % (d, byte) if whole else '%s ??' % d
        self.put(frame['start'], now, self.out_ann,
                 [Ann.COMPUTER if d == '>' else Ann.DEVICE, [shown, shown[2:]]])
        if frame['faults']:
            text = ', '.join(f for f in FAULTS if f in frame['faults'])
            self.put(frame['start'], now, self.out_ann, [Ann.FAULT, [text]])
        if whole:
            if d == '>':
                meaning = self.talk.computer(byte, frame['start'] * 1000000 // self.samplerate)
            else:
                meaning = self.talk.device(byte)
            self.put(frame['start'], now, self.out_ann, [Ann.MEANING, ['%s %s' % (shown, meaning), meaning]])

    def decode(self):
        self.clk, self.data = self.wait()
        self.clk_since = self.last = self.samplenum
        while True:
            conditions = [{0: 'e'}, {1: 'e'}]
            busy = self.state in ('frame', 'request')
            if busy:
                # The clock still too long: the device never clocked a request, or a frame stopped.
                limit = self.samples(15000 if self.state == 'request' else 150)
                since = self.clk_since
                if self.state == 'frame':
                    since = max(since, self.frame['start'])
                conditions.append({'skip': max(1, since + limit + 1 - self.samplenum)})
            clk, data = self.wait(conditions)
            if busy and self.matched[2] and not (self.matched[0] or self.matched[1]):
                self.stalled()
                continue
            self.change(clk, data)

"""JUCE's encodings of a saved state, as the standalone program keeps it in its settings file.

block_text: juce::MemoryBlock::toBase64Encoding (the byte count, a dot, then six bits a character from
JUCE's own table, low bits first); block_bytes: its inverse; binary_xml: juce::AudioProcessor::copyXmlToBinary.
"""

TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def block_text(data):
    chars = []
    for at in range(0, len(data), 3):  # three bytes are four characters
        group = int.from_bytes(data[at : at + 3], "little")
        chars += [TABLE[(group >> shift) & 63] for shift in (0, 6, 12, 18)]
    length = len(data) * 8 // 6 + 3
    return "%d.%s" % (len(data), "".join(chars).ljust(length, TABLE[0])[:length])


def block_bytes(text):
    count, _, body = text.partition(".")
    data = bytearray()
    for at in range(0, len(body), 4):
        group = sum(TABLE.index(c) << (6 * i) for i, c in enumerate(body[at : at + 4]))
        data += group.to_bytes(3, "little")
    return bytes(data[: int(count)])


def binary_xml(xml):
    text = xml.encode()
    return b"VC2!" + len(text).to_bytes(4, "little") + text + b"\0"

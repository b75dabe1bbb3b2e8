/*
 * Turns the byte stream of a Telnet server into plain data, negotiation replies and answers to
 * COM-PORT-OPTION requests, and builds the bytes that go the other way. The parser is a state
 * machine whose state lives in the object, so a sequence may be split over several feed() calls.
 * It sends nothing itself: after feeding, the caller collects what is due with takeReplies() and
 * takeAnswers().
 */
#include "TelnetCodec.h"

#include <utility>

// Records the offers as pending before their bytes are returned, so the server's DO or WILL counts
// as an answer and draws no reply. Call it before feeding the server's bytes; otherwise a DO for
// binary mode would be met with a second WILL.
QByteArray TelnetCodec::opening()
{
    m_us[Binary] = Side::WantYes;
    m_them[Binary] = Side::WantYes;
    m_us[ComPortOption] = Side::WantYes;
    const char bytes[] = {char(Iac),    char(Will), char(Binary), char(Iac),          char(Do),
                          char(Binary), char(Iac),  char(Will),   char(ComPortOption)};
    return QByteArray(bytes, sizeof bytes);
}

// A data byte of 255 would be read as the start of a command, so it is sent twice: 01 FF 02
// becomes 01 FF FF 02.
QByteArray TelnetCodec::escaped(const std::uint8_t* data, int count)
{
    QByteArray out;
    out.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        out.append(char(data[i]));
        if (data[i] == Iac)
            out.append(char(Iac));
    }
    return out;
}

QByteArray TelnetCodec::request(std::uint8_t command, const QByteArray& value)
{
    QByteArray out;
    out.append(char(Iac)).append(char(Sb)).append(char(ComPortOption)).append(char(command));
    // The value is escaped as well, since a lone 255 in it would be taken for the start of the
    // closing IAC SE.
    out.append(
        escaped(reinterpret_cast<const std::uint8_t*>(value.constData()), int(value.size())));
    out.append(char(Iac)).append(char(Se));
    return out;
}

QByteArray TelnetCodec::request(std::uint8_t command, std::uint8_t value)
{
    return request(command, QByteArray(1, char(value)));
}

// Most significant byte first: 9600 is 0x2580 and gives 00 00 25 80.
QByteArray TelnetCodec::baudRate(std::uint32_t baud)
{
    // Network byte order.
    const char bytes[] = {char(baud >> 24), char(baud >> 16), char(baud >> 8), char(baud)};
    return QByteArray(bytes, sizeof bytes);
}

void TelnetCodec::feed(const QByteArray& bytes, QByteArray& data)
{
    for (const char c : bytes) {
        const auto b = std::uint8_t(c);
        switch (m_state) {
        case State::Data:
            if (b == Iac)
                m_state = State::Iac;
            else
                data.append(c);
            break;
        case State::Iac:
            if (b == Iac) {
                data.append(c);
                m_state = State::Data;
            } else {
                command(b);
            }
            break;
        case State::Verb:
            negotiate(m_verb, b);
            m_state = State::Data;
            break;
        case State::Sub:
            if (b == Iac) {
                m_state = State::SubIac;
            } else if (m_sub.size() < MaxSubnegotiation) {
                // The limit counts the option and command bytes too. Past it bytes are dropped but
                // parsing goes on to the end mark, so the parser stays in step; m_broken is never
                // cleared again.
                m_sub.append(c);
            } else {
                m_subTooLong = true;
                m_broken = true;
            }
            break;
        case State::SubIac:
            if (b == Iac) {
                if (m_sub.size() < MaxSubnegotiation)
                    m_sub.append(c);
                else
                    m_subTooLong = m_broken = true;
                m_state = State::Sub;
            } else if (b == Se) {
                if (!m_subTooLong)
                    subnegotiation();
                m_state = State::Data;
            } else {
                // Not a valid end: what came so far is dropped, and the IAC begins a command
                // of its own (possibly a new subnegotiation).
                command(b);
            }
            break;
        }
    }
}

// Handles the byte after an IAC, both in plain data and inside a subnegotiation. Each branch sets
// the next state, which is why feed() sets none after calling it.
void TelnetCodec::command(std::uint8_t b)
{
    if (b == Sb) {
        m_sub.clear();
        m_subTooLong = false;
        m_state = State::Sub;
    } else if (b >= Will && b <= Dont) {
        m_verb = b;
        m_state = State::Verb;
    } else {
        m_state = State::Data; // NOP, GA, a stray SE and the like carry nothing for us
    }
}

bool TelnetCodec::wanted(std::uint8_t option)
{
    return option == Binary || option == ComPortOption;
}

void TelnetCodec::reply(std::uint8_t verb, std::uint8_t option)
{
    m_replies.append(char(Iac)).append(char(verb)).append(char(option));
}

TelnetCodec::Agreement TelnetCodec::binaryAgreed() const
{
    if (m_binaryRefused)
        return Agreement::No;
    if (m_us[Binary] == Side::Yes && m_them[Binary] == Side::Yes)
        return Agreement::Yes;
    return Agreement::Unknown;
}

// DO and DONT speak of the program's side of an option, WILL and WONT of the server's, and each
// side has its own state. For example, a first WILL for option 1 gets one DONT and a repeat gets
// silence, while DO for option 44 after opening() only completes the pending offer.
void TelnetCodec::negotiate(std::uint8_t verb, std::uint8_t option)
{
    const bool positive = verb == Do || verb == Will;
    const bool ourSide = verb == Do || verb == Dont;
    Side& side = ourSide ? m_us[option] : m_them[option];
    bool& refused = ourSide ? m_refusedUs[option] : m_refusedThem[option];
    const std::uint8_t agree = ourSide ? Will : Do;
    const std::uint8_t disagree = ourSide ? Wont : Dont;
    const Side before = side;

    if (positive) {
        switch (side) {
        case Side::No:
            if (wanted(option)) {
                side = Side::Yes;
                reply(agree, option);
            } else if (!refused) {
                // Answered once; a server that keeps asking is not answered again.
                refused = true;
                reply(disagree, option);
            }
            break;
        case Side::WantYes: // the answer to the program's own offer
        case Side::WantNo:
            side = Side::Yes;
            break;
        case Side::Yes:
            break;
        }
    } else {
        switch (side) {
        case Side::Yes:
            side = Side::No;
            reply(disagree, option);
            break;
        case Side::WantYes: // a refusal of the program's offer: never acknowledged
        case Side::WantNo:
            side = Side::No;
            break;
        case Side::No:
            break;
        }
    }

    // A WILL can also settle COM-PORT-OPTION, but only a DONT refuses it. Once refused it stays
    // refused, because Yes is taken only from Unknown.
    if (option == ComPortOption && side != before) {
        if (side == Side::Yes && m_comPort == Agreement::Unknown)
            m_comPort = Agreement::Yes;
        else if (side == Side::No && ourSide)
            m_comPort = Agreement::No;
    }
    // Latched: a refusal of either direction, or switching it off later, makes binaryAgreed() say
    // No even if the server agrees afterwards.
    if (option == Binary && side == Side::No && before != Side::No)
        m_binaryRefused = true;
}

void TelnetCodec::subnegotiation()
{
    // The option and command bytes must be there; the value after them may be empty.
    if (m_sub.size() < 2 || std::uint8_t(m_sub[0]) != ComPortOption)
        return;
    const auto command = std::uint8_t(m_sub[1]);
    if (command <= ServerOffset)
        return; // a request from the server (signature and the like): nothing we serve
    // Command 101 with value 00 00 25 80 is thus kept as the answer to SetBaudRate, 9600 baud.
    const auto answered = std::uint8_t(command - ServerOffset);
    // Notifications (line and modem state) and anything not asked for are not kept.
    const bool asked = (answered >= SetBaudRate && answered <= SetControl) || answered == PurgeData;
    if (asked && m_answers.size() < MaxAnswers)
        m_answers.append({answered, m_sub.mid(2)});
}

QByteArray TelnetCodec::takeReplies()
{
    // Taking empties the store, so no reply is handed out twice.
    return std::exchange(m_replies, {});
}

QList<TelnetCodec::Answer> TelnetCodec::takeAnswers()
{
    return std::exchange(m_answers, {});
}

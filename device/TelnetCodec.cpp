#include "TelnetCodec.h"

#include <utility>

QByteArray TelnetCodec::opening()
{
    m_we[Binary] = true;
    m_they[Binary] = true;
    m_we[ComPortOption] = true;
    const char bytes[] = {char(Iac),    char(Will), char(Binary), char(Iac),          char(Do),
                          char(Binary), char(Iac),  char(Will),   char(ComPortOption)};
    return QByteArray(bytes, sizeof bytes);
}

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
    out.append(
        escaped(reinterpret_cast<const std::uint8_t*>(value.constData()), int(value.size())));
    out.append(char(Iac)).append(char(Se));
    return out;
}

QByteArray TelnetCodec::request(std::uint8_t command, std::uint8_t value)
{
    return request(command, QByteArray(1, char(value)));
}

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
            } else if (b == Sb) {
                m_sub.clear();
                m_state = State::Sub;
            } else if (b >= Will) {
                m_verb = b;
                m_state = State::Verb;
            } else {
                m_state = State::Data; // NOP, GA and the like carry nothing for us
            }
            break;
        case State::Verb:
            negotiate(m_verb, b);
            m_state = State::Data;
            break;
        case State::Sub:
            if (b == Iac)
                m_state = State::SubIac;
            else
                m_sub.append(c);
            break;
        case State::SubIac:
            if (b == Iac) {
                m_sub.append(c);
                m_state = State::Sub;
            } else {
                // IAC SE ends it; anything else after IAC ends it as well, broken as it is.
                subnegotiation();
                m_state = State::Data;
            }
            break;
        }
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

void TelnetCodec::negotiate(std::uint8_t verb, std::uint8_t option)
{
    switch (verb) {
    case Do: // the server asks us to use an option
        if (option == ComPortOption)
            m_comPort = Agreement::Yes;
        if (wanted(option) && !m_we[option]) {
            m_we[option] = true;
            reply(Will, option);
        } else if (!wanted(option) && !m_we[option]) {
            reply(Wont, option);
        }
        break;
    case Dont:
        if (option == ComPortOption)
            m_comPort = Agreement::No;
        if (m_we[option]) {
            m_we[option] = false;
            reply(Wont, option);
        }
        break;
    case Will: // the server offers an option of its own
        if (wanted(option) && option != ComPortOption) {
            if (!m_they[option]) {
                m_they[option] = true;
                reply(Do, option);
            }
        } else {
            reply(Dont, option);
        }
        break;
    case Wont:
        if (m_they[option]) {
            m_they[option] = false;
            reply(Dont, option);
        }
        break;
    default:
        break;
    }
}

void TelnetCodec::subnegotiation()
{
    if (m_sub.size() < 2 || std::uint8_t(m_sub[0]) != ComPortOption)
        return;
    const auto command = std::uint8_t(m_sub[1]);
    if (command <= ServerOffset)
        return; // a request from the server (signature and the like): nothing we serve
    m_answers.append({std::uint8_t(command - ServerOffset), m_sub.mid(2)});
}

QByteArray TelnetCodec::takeReplies()
{
    return std::exchange(m_replies, {});
}

QList<TelnetCodec::Answer> TelnetCodec::takeAnswers()
{
    return std::exchange(m_answers, {});
}

#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

// The Telnet side of an RFC 2217 link, without a socket: what the program sends to open it,
// how data bytes travel (0xFF doubled), the COM-PORT-OPTION requests, and the parsing of what
// the server sends. Options other than binary mode and COM-PORT-OPTION are refused.
//
// It trusts nothing the server sends: options follow RFC 1143 (a refusal is never answered,
// each option is answered at most once per change, so no server can start a loop), a
// subnegotiation longer than any valid one marks the stream broken instead of growing, an IAC
// inside a subnegotiation that is not IAC SE or IAC IAC ends it and counts as a command, and
// of the server's COM-PORT-OPTION messages only answers to the program's requests are kept.
// No Telnet byte ever reaches the data.
class TelnetCodec
{
public:
    // COM-PORT-OPTION commands (RFC 2217); the server answers command + 100.
    enum Command : std::uint8_t
    {
        SetBaudRate = 1,
        SetDataSize = 2,
        SetParity = 3,
        SetStopSize = 4,
        SetControl = 5,
        PurgeData = 12,
        ServerOffset = 100
    };
    // Values of SET-CONTROL, SET-PARITY, SET-STOPSIZE and PURGE-DATA the program uses.
    enum Value : std::uint8_t
    {
        NoFlowControl = 1,
        DtrOn = 8,
        DtrOff = 9,
        RtsOn = 11,
        RtsOff = 12,
        ParityNone = 1,
        OneStopBit = 1,
        PurgeReceive = 1, // the server's buffer of bytes from the device
        PurgeTransmit = 2,
        PurgeBoth = 3
    };
    enum class Agreement
    {
        Unknown,
        Yes,
        No
    };
    // A server's answer to a COM-PORT-OPTION request: the request's command and the value.
    struct Answer
    {
        std::uint8_t command;
        QByteArray value;
    };

    // Longer than any subnegotiation a server sends (a signature is a line of text).
    static constexpr int MaxSubnegotiation = 256;
    // Answers kept until taken; a server cannot send more answers than requests.
    static constexpr int MaxAnswers = 32;

    // The program's offers: binary mode both ways and COM-PORT-OPTION.
    QByteArray opening();
    static QByteArray escaped(const std::uint8_t* data, int count);
    static QByteArray request(std::uint8_t command, const QByteArray& value);
    static QByteArray request(std::uint8_t command, std::uint8_t value);
    static QByteArray baudRate(std::uint32_t baud);

    // Takes bytes from the server; their data bytes are appended to data.
    void feed(const QByteArray& bytes, QByteArray& data);
    // What must go back to the server for the negotiation (empty most of the time).
    QByteArray takeReplies();
    QList<Answer> takeAnswers();
    // Whether the server agreed to COM-PORT-OPTION (DO, or WILL) or refused it (DONT).
    Agreement comPortAgreed() const { return m_comPort; }
    // Binary mode both ways: Yes once the server agreed to both, No as soon as it refused
    // either or turned it off again.
    Agreement binaryAgreed() const;
    // The server sent a subnegotiation longer than MaxSubnegotiation: nothing it says can be
    // trusted any more.
    bool broken() const { return m_broken; }

    static constexpr std::uint8_t Iac = 255;
    static constexpr std::uint8_t Dont = 254;
    static constexpr std::uint8_t Do = 253;
    static constexpr std::uint8_t Wont = 252;
    static constexpr std::uint8_t Will = 251;
    static constexpr std::uint8_t Sb = 250;
    static constexpr std::uint8_t Se = 240;
    static constexpr std::uint8_t Binary = 0;
    static constexpr std::uint8_t ComPortOption = 44;

private:
    enum class State
    {
        Data,
        Iac,
        Verb,
        Sub,
        SubIac
    };
    // One side of one option (RFC 1143's Q method without its queue: the program never
    // changes its mind while a request is pending).
    enum class Side : std::uint8_t
    {
        No,
        Yes,
        WantYes,
        WantNo
    };
    void command(std::uint8_t b);
    void negotiate(std::uint8_t verb, std::uint8_t option);
    void subnegotiation();
    void reply(std::uint8_t verb, std::uint8_t option);
    static bool wanted(std::uint8_t option);

    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    QByteArray m_sub;
    bool m_subTooLong = false;
    bool m_broken = false;
    QByteArray m_replies;
    QList<Answer> m_answers;
    Agreement m_comPort = Agreement::Unknown;
    bool m_binaryRefused = false;
    Side m_us[256] = {};   // options on the program's side (the server's DO / DONT)
    Side m_them[256] = {}; // options on the server's side (its WILL / WONT)
    // Options the program refused once: a server repeating its request is not answered again.
    bool m_refusedUs[256] = {};
    bool m_refusedThem[256] = {};
};

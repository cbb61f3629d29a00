// The built-in emoji table: one line per emoji, "emoji name-with-dashes further search words".

export interface EmojiEntry {
  char: string;
  name: string;
  search: string;
}

export interface EmojiCategory {
  id: string;
  label: string;
  icon: string;
  emojis: readonly EmojiEntry[];
}

/** Lower case without accents, so "coracao" finds "coração". */
export function normalizeSearchText(text: string): string {
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase();
}

export function parseEmojiLine(line: string): EmojiEntry {
  const pieces = line.trim().split(" ");
  const first = pieces[0];
  // A lone code unit (❤, ☀) draws as text without the presentation selector.
  const char = first.length === 1 ? `${first}\uFE0F` : first;
  const words = pieces.slice(1);
  return {
    char,
    name: (words[0] ?? "").replace(/-/g, " "),
    search: normalizeSearchText(words.join(" ").replace(/-/g, " ")),
  };
}

function parseTable(table: string): EmojiEntry[] {
  return table
    .split("\n")
    .filter((line) => line.trim() !== "")
    .map(parseEmojiLine);
}

const TABLES: readonly { id: string; label: string; icon: string; table: string }[] = [
  {
    id: "carinhas",
    label: "Carinhas",
    icon: "😀",
    table: `
😀 sorriso feliz alegre contente
😃 sorrisão feliz alegre
😄 sorrindo feliz alegre riso
😁 sorriso-largo feliz dentes
😆 gargalhada rindo kkk haha
😅 rindo-nervoso suor ufa nervoso
🤣 rolando-de-rir kkk risada haha chorando
😂 chorando-de-rir kkk risada haha lágrimas
🙂 sorrisinho leve simpático
🙃 de-cabeça-pra-baixo ironia sarcasmo
😉 piscadinha piscada piscar
😊 feliz contente fofo
😇 anjo auréola santo inocente
🥰 apaixonado amor carinho corações
😍 olhos-de-coração amor paixão
🤩 deslumbrado estrelas uau
😘 beijo beijinho amor
😗 beijo
😚 beijo-fechado
😋 delícia gostoso fome yummy
😛 língua zoeira
😜 língua-piscando zoeira brincadeira
🤪 doido louco maluco
😝 língua-fechada
🤑 dinheiro grana rico
🤗 abraço abraçar carinho
🤭 ops
🤫 silêncio psiu segredo
🤔 pensando hmm dúvida
🤐 boca-fechada
🤨 desconfiado suspeito hmm
😐 neutro sério
😑 sem-expressão
😶 sem-boca
😏 malicioso safado sorrisinho
😒 desanimado
🙄 revirando-os-olhos tédio aff
😬 careta nervoso constrangido
🤥 mentiroso
😌 aliviado
😔 pensativo
😪 sonolento
🤤 babando
😴 dormindo sono zzz
😷 máscara doente
🤒 febre
🤕 machucado
🤢 enjoado
🤮 vomitando nojo
🤧 espirro
🥵 calor
🥶 frio
🥴 tonto
😵 atordoado
🤯 cabeça-explodindo
🤠 cowboy
🥳 festa aniversário comemorando
😎 óculos-escuros estiloso top
🤓 nerd inteligente
🧐 monóculo
😕 confuso
😟 preocupado
🙁 triste
😮 surpreso
😯 espantado
😲 chocado
😳 corado
🥺 pidão
😦 decepcionado
😧 angustiado
😨 medo
😰 ansioso
😥 triste-aliviado
😢 chorando triste lágrima
😭 chorando-muito triste choro
😱 gritando susto medo
😖 frustrado
😣 perseverando
😞 decepcionado
😓 suor-frio
😩 exausto
😫 cansado
🥱 bocejo
😤 bufando
😡 furioso raiva ódio
😠 bravo raiva
🤬 xingando palavrão raiva
😈 diabinho
👿 diabo
💀 caveira morri kkk
💩 cocô bosta
🤡 palhaço bobo
👹 ogro
👻 fantasma
👽 alienígena
🤖 robô
😺 gato-feliz
😸 gato-sorrindo
😹 gato-rindo
😻 gato-apaixonado
😼 gato-malicioso
😽 gato-beijo
🙀 gato-assustado
😿 gato-chorando
😾 gato-bravo
🙈 macaco-não-vejo
🙉 macaco-não-ouço
🙊 macaco-não-falo
`,
  },
  {
    id: "pessoas",
    label: "Gestos e pessoas",
    icon: "👋",
    table: `
👋 tchau oi olá aceno
🤚 mão-levantada
✋ mão
🖖 vulcano
👌 ok beleza perfeito
🤏 pouquinho
✌ paz vitória
🤞 dedos-cruzados
🤟 te-amo
🤘 rock
🤙 hang-loose
👈 esquerda
👉 direita
👆 cima
👇 baixo
☝ um
👍 joinha positivo legal beleza
👎 negativo ruim não curti
✊ punho
👊 soco
🤛 soco-esquerda
🤜 soco-direita
👏 palmas aplausos parabéns
🙌 mãos-pra-cima
👐 mãos-abertas
🤲 mãos-juntas
🤝 aperto-de-mão acordo fechado
🙏 por-favor obrigado oração amém
✍ escrevendo
💅 unhas
🤳 selfie
💪 força forte músculo
🦵 perna
🦶 pé
👂 orelha
👃 nariz
🧠 cérebro
🦷 dente
👀 olhos
👅 língua
👄 boca
💋 beijo
👶 bebê
🧒 criança
👦 menino
👧 menina
🧑 pessoa
👨 homem
👩 mulher
🧓 idoso
👴 vovô
👵 vovó
🙅 não
🙆 ok
💁 informação
🙋 eu
🙇 reverência
🤦 facepalm vergonha aff
🤷 sei-lá tanto faz
👮 policial
👷 pedreiro
💂 guarda
🤴 príncipe
👸 princesa
🧙 mago
🧛 vampiro
🧟 zumbi
🎅 papai-noel
🦸 super-herói
🦹 vilão
💃 dançando
🕺 dançando
🚶 andando
🏃 correndo
👫 casal
👪 família
👤 silhueta
👥 pessoas
👣 pegadas
`,
  },
  {
    id: "natureza",
    label: "Animais e natureza",
    icon: "🐱",
    table: `
🐱 gato gatinho bichano miau
🐈 gato gatinho bichano
🐶 cachorro cão doguinho
🐕 cachorro cão
🐩 poodle
🐺 lobo
🦊 raposa
🦝 guaxinim
🦁 leão
🐯 tigre
🐅 tigre
🐆 leopardo
🐴 cavalo
🦄 unicórnio
🦓 zebra
🐮 vaca
🐷 porco
🐗 javali
🐭 rato
🐹 hamster
🐰 coelho
🦇 morcego
🐻 urso
🐨 coala
🐼 panda
🦥 preguiça
🦦 lontra
🦘 canguru
🐾 patas
🐔 galinha
🐓 galo
🐣 pintinho
🐥 pintinho
🐦 pássaro
🐧 pinguim
🦅 águia
🦆 pato
🦉 coruja
🦜 papagaio
🐸 sapo
🐊 jacaré
🐢 tartaruga
🦎 lagarto
🐍 cobra
🐲 dragão
🦖 dinossauro
🐳 baleia
🐬 golfinho
🐟 peixe
🐠 peixe-tropical
🦈 tubarão
🐙 polvo
🐚 concha
🐌 caracol
🦋 borboleta
🐛 lagarta
🐜 formiga
🐝 abelha
🐞 joaninha
🦂 escorpião
🦟 mosquito
🐵 macaco
🐒 macaco
🦍 gorila
🐘 elefante
🦏 rinoceronte
🦛 hipopótamo
🐪 camelo
🦒 girafa
💐 buquê
🌸 flor-de-cerejeira
🌹 rosa flor amor
🥀 flor-murcha
🌺 hibisco
🌻 girassol
🌼 flor
🌷 tulipa
🌱 broto
🌲 pinheiro
🌳 árvore
🌴 palmeira
🌵 cacto
🌿 erva
🍀 trevo
🍁 folha-de-bordo
🍂 folhas-caindo
🍃 folha
🍄 cogumelo
🌍 terra
🌙 lua
🌚 lua-nova
🌝 lua-cheia
🌞 sol
⭐ estrela favorito
🌟 estrela-brilhando
✨ brilho brilhante mágica
⚡ raio
🔥 fogo quente top
💥 explosão
☀ sol
⛅ sol-entre-nuvens
☁ nuvem
🌈 arco-íris colorido
☔ chuva
❄ floco-de-neve
⛄ boneco-de-neve
💧 gota
💦 gotas
🌊 onda mar praia
`,
  },
  {
    id: "comida",
    label: "Comida e bebida",
    icon: "🍔",
    table: `
🍎 maçã
🍐 pera
🍊 laranja
🍋 limão
🍌 banana
🍉 melancia
🍇 uva
🍓 morango
🍒 cereja
🍑 pêssego
🥭 manga
🍍 abacaxi
🥥 coco
🥝 kiwi
🍅 tomate
🥑 abacate
🍆 berinjela
🥔 batata
🥕 cenoura
🌽 milho
🥦 brócolis
🧄 alho
🧅 cebola
🥜 amendoim
🍞 pão
🥐 croissant
🥖 baguete
🥨 pretzel
🧀 queijo
🥚 ovo
🍳 ovo-frito
🥞 panqueca
🥓 bacon
🥩 carne
🍗 coxa
🍖 carne
🌭 cachorro-quente
🍔 hambúrguer lanche
🍟 batata-frita
🍕 pizza comida
🥪 sanduíche
🌮 taco
🌯 burrito
🥗 salada
🍝 macarrão
🍜 lámen
🍲 ensopado
🍛 curry
🍣 sushi
🍱 marmita
🥟 pastel
🍤 camarão
🍙 onigiri
🍚 arroz
🍦 sorvete
🍨 sorvete
🍩 rosquinha
🍪 biscoito
🎂 bolo aniversário parabéns
🍰 bolo
🧁 cupcake
🍫 chocolate
🍬 bala
🍭 pirulito
🍮 pudim
🍯 mel
🍿 pipoca
🧂 sal
🥛 leite
☕ café cafezinho
🍵 chá
🧃 suco
🥤 refrigerante
🧉 chimarrão
🍺 cerveja bebida chopp
🍻 brinde
🥂 brinde
🍷 vinho
🥃 uísque
🍸 drinque
🍹 drinque-tropical
🍾 champanhe
🧊 gelo
🍴 talheres
🥄 colher
`,
  },
  {
    id: "atividades",
    label: "Atividades",
    icon: "⚽",
    table: `
⚽ futebol bola gol
🏀 basquete
🏈 futebol-americano
⚾ beisebol
🎾 tênis
🏐 vôlei
🏉 rugby
🎱 sinuca
🏓 pingue-pongue
🏸 badminton
🥊 boxe
🥋 artes-marciais
🥅 gol
⛳ golfe
🎣 pesca
🎿 esqui
🛹 skate
🏆 troféu campeão vitória
🥇 ouro
🥈 prata
🥉 bronze
🏅 medalha
🎮 videogame jogo game
🎲 dado
🎯 alvo
🎳 boliche
🎰 caça-níquel
🧩 quebra-cabeça
🃏 curinga
🎴 cartas
🎭 teatro
🎨 arte
🎬 claquete
🎤 microfone
🎧 fone
🎼 partitura
🎵 nota-musical música
🎶 notas-musicais música
🎹 teclado
🥁 bateria
🎷 saxofone
🎺 trompete
🎸 guitarra
🎻 violino
🎉 festa comemoração parabéns
🎊 confete
🎈 balão
🎁 presente aniversário
🎀 laço
🎃 abóbora
🎄 árvore-de-natal
🎆 fogos-de-artifício
🎇 estrelinha
🧨 bombinha
🏁 bandeira-quadriculada
🚩 bandeira-vermelha
🇧🇷 brasil
`,
  },
  {
    id: "viagens",
    label: "Viagens e lugares",
    icon: "🚗",
    table: `
🚗 carro
🚕 táxi
🚙 suv
🚌 ônibus
🚓 viatura
🚑 ambulância
🚒 bombeiro
🚚 caminhão
🚜 trator
🚲 bicicleta
🛵 moto
🚨 sirene
🚦 semáforo
🚧 obras
⛽ gasolina
🚂 trem
🚆 trem
🚇 metrô
🚀 foguete lançamento rápido
🛸 disco-voador
🚁 helicóptero
🛫 decolagem
🛬 pouso
⛵ veleiro
🚤 lancha
🚢 navio
⚓ âncora
🗿 moai
🗽 estátua-da-liberdade
🗼 torre
🏰 castelo
🎡 roda-gigante
🎢 montanha-russa
🎠 carrossel
⛲ fonte
🌋 vulcão
🗻 montanha
🏠 casa lar
🏡 casa-com-jardim
🏢 prédio
🏥 hospital
🏦 banco
🏨 hotel
🏪 loja
🏫 escola
🏭 fábrica
⛪ igreja
⛺ barraca
🌃 noite-na-cidade
🌄 nascer-do-sol
🌅 nascer-do-sol
🌆 entardecer
🌉 ponte
🌌 via-láctea
`,
  },
  {
    id: "objetos",
    label: "Objetos",
    icon: "💡",
    table: `
⌚ relógio
📱 celular
💻 notebook
💾 disquete
💿 cd
📷 câmera
📸 câmera-com-flash
📹 filmadora
🎥 câmera-de-cinema
📞 telefone
📺 televisão
📻 rádio
⏰ despertador
⏳ ampulheta
⌛ ampulheta
📡 antena
🔋 bateria
🔌 tomada
💡 lâmpada ideia
🔦 lanterna
💸 dinheiro-voando
💵 dinheiro
💰 saco-de-dinheiro grana
💳 cartão
💎 diamante joia
🔧 chave-inglesa
🔨 martelo
🔩 parafuso
🧲 ímã
🔫 pistola
💣 bomba
🔪 faca
🚬 cigarro
⚰ caixão
🔮 bola-de-cristal
💈 barbearia
🔭 telescópio
🔬 microscópio
💊 remédio
💉 injeção
🧬 dna
🧪 tubo-de-ensaio
🧹 vassoura
🧻 papel-higiênico
🧼 sabonete
🚽 privada
🚿 chuveiro
🛁 banheira
🔑 chave senha
🚪 porta
🧸 ursinho
🛒 carrinho
📦 caixa
📫 caixa-de-correio
📩 envelope
📧 email
📝 anotação
📄 documento
📅 calendário
📈 gráfico-subindo
📉 gráfico-caindo
📊 gráfico
📌 alfinete fixado
📎 clipe
📏 régua
📚 livros
📖 livro-aberto
🔖 marcador
🔍 lupa buscar procurar
🔒 cadeado
🔓 cadeado-aberto
🔔 sino notificação
🔕 sino-cortado
📢 megafone
📣 megafone
👑 coroa rei rainha
🎩 cartola
🧢 boné
👓 óculos
👕 camiseta
👖 calça
👗 vestido
👟 tênis
👠 salto
🎒 mochila
💍 anel
`,
  },
  {
    id: "simbolos",
    label: "Símbolos",
    icon: "❤️",
    table: `
❤ coração amor vermelho
🧡 coração-laranja
💛 coração-amarelo
💚 coração-verde
💙 coração-azul
💜 coração-roxo
🖤 coração-preto
🤍 coração-branco
🤎 coração-marrom
💔 coração-partido triste fim
💕 dois-corações
💞 corações-girando
💓 coração-batendo
💗 coração-crescendo
💖 coração-brilhando
💘 coração-flechado
💝 coração-com-laço
💟 coração-enfeite
💯 cem perfeito cem-por-cento
💢 raiva
💫 tontura
💤 zzz sono dormindo
💬 balão-de-fala conversa chat
💭 balão-de-pensamento
✅ certo feito ok sim
✔ certo
❌ errado não erro
❎ xis
❓ interrogação pergunta dúvida
❔ interrogação
❗ exclamação importante
❕ exclamação
⚠ atenção cuidado perigo
🚫 proibido
⛔ entrada-proibida
🔞 dezoito
♻ reciclagem
🆗 ok beleza
🆒 legal
🆕 novo
🆘 sos
🔝 topo
🔴 círculo-vermelho
🟠 círculo-laranja
🟡 círculo-amarelo
🟢 círculo-verde
🔵 círculo-azul
🟣 círculo-roxo
⚫ círculo-preto
⚪ círculo-branco
🔺 triângulo-vermelho
🔻 triângulo-pra-baixo
🔶 losango-laranja
🔷 losango-azul
➕ mais
➖ menos
➗ divisão
♾ infinito
🔁 repetir
🔀 aleatório
🔊 som-alto
🔇 mudo
🔈 som-baixo
⏩ avançar
⏪ voltar
🕒 relógio
`,
  },
];

export const emojiCategories: readonly EmojiCategory[] = TABLES.map(({ table, ...category }) => ({
  ...category,
  emojis: parseTable(table),
}));

/** Every emoji whose words hold every term of the query, in table order, each emoji once. */
export function searchEmojis(query: string): EmojiEntry[] {
  const terms = normalizeSearchText(query).split(/\s+/).filter(Boolean);
  if (terms.length === 0) return [];
  const seen = new Set<string>();
  const found: EmojiEntry[] = [];
  for (const category of emojiCategories)
    for (const entry of category.emojis) {
      if (seen.has(entry.char) || !terms.every((term) => entry.search.includes(term))) continue;
      seen.add(entry.char);
      found.push(entry);
    }
  return found;
}

const byChar = new Map<string, EmojiEntry>();
for (const category of emojiCategories)
  for (const entry of category.emojis) if (!byChar.has(entry.char)) byChar.set(entry.char, entry);

export function findEmoji(char: string): EmojiEntry | undefined {
  return byChar.get(char);
}

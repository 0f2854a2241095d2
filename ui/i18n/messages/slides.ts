import { defineMessages } from './fragment';

// Texts of the slide view: its empty and loading states, text boxes and the move and resize frame.
export default defineMessages({
  en: {
    slides: {
      empty: 'No slide to show',
      loading: 'Loading slide…',
      textBox: 'Text box',
      editText: 'Edit text',
      move: 'Drag to move',
      resize: 'Drag to resize ({handle})',
      number: 'Slide {number}',
      frameChart: 'Chart',
      frameDiagram: 'Diagram',
      frameObject: 'Embedded object',
    },
  },
  'zh-CN': {
    slides: {
      empty: '没有可显示的幻灯片',
      loading: '正在加载幻灯片…',
      textBox: '文本框',
      editText: '编辑文字',
      move: '拖动以移动',
      resize: '拖动以调整大小（{handle}）',
      number: '幻灯片 {number}',
      frameChart: '图表',
      frameDiagram: '图示',
      frameObject: '嵌入对象',
    },
  },
  'zh-TW': {
    slides: {
      empty: '沒有可顯示的投影片',
      loading: '正在載入投影片…',
      textBox: '文字方塊',
      editText: '編輯文字',
      move: '拖曳以移動',
      resize: '拖曳以調整大小（{handle}）',
      number: '投影片 {number}',
      frameChart: '圖表',
      frameDiagram: '圖示',
      frameObject: '內嵌物件',
    },
  },
});
